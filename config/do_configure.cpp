// CSaverApp::DoConfigure: the configuration mode.
#include "app/saver_app.h"
#include "config/config_dialog.h"

// The six settings into the dialog, the dialog, and on OK all six back,
// each written whether it changed or not. "Bouncing" reads with default 1
// here (0 in saver mode).
void CSaverApp::DoConfigure(CWnd* pParent)
{
    CConfigDialog dlg(pParent);
    dlg.m_bFast = static_cast<int16_t>(GetProfileInt("Config", "Fast", 0));
    dlg.m_strFilm = GetProfileString("Film", "Name", nullptr);
    dlg.m_bBouncing = static_cast<int16_t>(GetProfileInt("Config", "Bouncing", 1));
    dlg.m_bAutoReverse = static_cast<int16_t>(GetProfileInt("Config", "AutoReverse", 0));
    dlg.m_strLeft = GetProfileString("Network", "Left", nullptr);
    dlg.m_strRight = GetProfileString("Network", "Right", nullptr);
    if (dlg.DoModal() == IDOK) {
        WriteProfileInt("Config", "Fast", dlg.m_bFast);
        WriteProfileString("Film", "Name", dlg.m_strFilm);
        WriteProfileInt("Config", "Bouncing", dlg.m_bBouncing);
        WriteProfileInt("Config", "AutoReverse", dlg.m_bAutoReverse);
        WriteProfileString("Network", "Left", dlg.m_strLeft);
        WriteProfileString("Network", "Right", dlg.m_strRight);
    }
}
