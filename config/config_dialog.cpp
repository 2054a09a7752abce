// CConfigDialog: the configuration dialog.
#include "config/config_dialog.h"
#include "res/dialog131.h"

BEGIN_MESSAGE_MAP(CConfigDialog, CDialog)
    ON_BN_CLICKED(IDC_CHANGE, OnChange)
END_MESSAGE_MAP()

CConfigDialog::CConfigDialog(CWnd* pParent)
    : CDialog(IDD_CONFIG, pParent), m_bFast(0), m_strFilm(""), m_bAutoReverse(0), m_strLeft(""), m_strRight(""),
      m_bBouncing(1), m_bWandering(0)
{
}

CConfigDialog::~CConfigDialog() = default;

// The same steps in both directions. The radio buttons are two members for
// one setting: only m_bBouncing is stored, and after the exchange at most
// one of the two is set, "Bouncing" winning.
void CConfigDialog::DoDataExchange(CDataExchange* pDX)
{
    if (m_bBouncing == 0) m_bWandering = 1;
    DDX_Check(pDX, IDC_FAST, m_bFast);
    DDX_Text(pDX, IDC_FILM, m_strFilm);
    DDX_Check(pDX, IDC_AUTOREVERSE, m_bAutoReverse);
    DDX_Text(pDX, IDC_LEFT, m_strLeft);
    DDX_Text(pDX, IDC_RIGHT, m_strRight);
    DDX_Check(pDX, IDC_BOUNCING, m_bBouncing);
    DDX_Check(pDX, IDC_WANDERING, m_bWandering);
    if (m_bBouncing != 0) m_bWandering = 0;
    if (m_bWandering != 0) m_bBouncing = 0;
}

// The chosen file is not opened; it reaches the settings only if the
// dialog then ends with OK.
void CConfigDialog::OnChange()
{
    CFileDialog dlg(TRUE, ".kfm", m_strFilm, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Animation files (*.kfm)|*.kfm||", this);
    if (dlg.DoModal() == IDOK) {
        m_strFilm = dlg.GetPathName();
        SetDlgItemText(IDC_FILM, m_strFilm);
    }
}
