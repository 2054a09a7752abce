// CSaverApp: the one application object, mode selection, the saver's start,
// idle processing and exit.
#include "app/saver_app.h"
#include "app/saver_flags.h"
#include "display/sprite_wnd.h"
#include "film/film_file.h"
#include "res/builtin_film.h"
#include "res/resources.h"

#include <cstring>

namespace {

enum class Mode { Saver, ConfigureWithActiveParent, ConfigureWithoutParent };

struct ModeRow {
    const char* cmdLine;
    Mode mode;
};

// Compared in this order, each as a whole string.
const ModeRow kModes[] = {
    {"/s", Mode::Saver},
    {"-s", Mode::Saver},
    {"s", Mode::Saver},
    {"/c", Mode::ConfigureWithActiveParent},
    {"-c", Mode::ConfigureWithActiveParent},
    {"c", Mode::ConfigureWithActiveParent},
    {"", Mode::ConfigureWithoutParent},
};

char FoldLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The letters A to Z match regardless of case; every other character,
// blanks included, only itself.
bool SameCommandLine(const char* a, const char* b)
{
    for (; *a && *b; a++, b++)
        if (FoldLetter(*a) != FoldLetter(*b)) return false;
    return *a == *b;
}

// A movable block holding the built-in film's image, or NULL.
HGLOBAL CopyBuiltinFilm()
{
    HGLOBAL hImage = GlobalAlloc(GMEM_MOVEABLE, g_builtinFilmSize);
    if (!hImage) return NULL;
    void* p = GlobalLock(hImage);
    if (p) std::memcpy(p, g_builtinFilm, g_builtinFilmSize);
    GlobalUnlock(hImage);
    return hImage;
}

// The film's image, as ReadFilmFile reads it. A settings file without a
// film's name (a fresh installation) or with a name that cannot be opened
// (a missing file, one that another program holds, a folder) would end the
// program with the file exception before anything is shown; the built-in
// film plays instead. A file that opens but is empty, too large, too large
// for the memory there is (NULL), or that the film loader refuses, still
// means no film: a black screen.
HGLOBAL ReadFilmImage(const CString& strFilm)
{
    if (strFilm.IsEmpty()) return CopyBuiltinFilm();
    try {
        return ReadFilmFile(strFilm);
    } catch (CFileException&) {
        return CopyBuiltinFilm();
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CSaverApp, CWinApp)
END_MESSAGE_MAP()

// CSaverApp::CSaverApp
// No name goes to CWinApp, so the framework takes the title from string
// 57344; the resources are there before the framework's start-up reads it.
CSaverApp::CSaverApp() : m_filmInfo{}, m_pFilm(NULL) { RegisterModuleResources(SaverResources()); }

// CSaverApp::~CSaverApp
// The film has gone in ExitInstance; nothing is left to delete here.
CSaverApp::~CSaverApp() {}

// CSaverApp::InitInstance
BOOL CSaverApp::InitInstance()
{
    const ModeRow* pRow = NULL;
    for (const ModeRow& row : kModes) {
        if (SameCommandLine(m_lpCmdLine, row.cmdLine)) {
            pRow = &row;
            break;
        }
    }
    if (!pRow) return FALSE;

    if (pRow->mode != Mode::Saver) {
        CWnd* pParent = NULL;
        if (pRow->mode == Mode::ConfigureWithActiveParent) pParent = CWnd::FromHandle(GetActiveWindow());
        DoConfigure(pParent);
        return FALSE;
    }

    CString strFilm = GetProfileString("Film", "Name", NULL);
    HGLOBAL hImage = ReadFilmImage(strFilm);
    if (hImage && GlobalSize(hImage) != 0) {
        m_pFilm = new CFilm;
        if (m_pFilm->Load(hImage)) {
            m_filmInfo = m_pFilm->m_info;
        } else {
            // A film that cannot be played: none at all.
            delete m_pFilm;
            m_pFilm = NULL;
        }
    }
    // The film keeps what it needs of the image.
    if (hImage) GlobalFree(hImage);

    g_bBouncing = static_cast<int16_t>(GetProfileInt("Config", "Bouncing", 0));
    g_bFast = static_cast<int16_t>(GetProfileInt("Config", "Fast", 0));
    g_bAutoReverse = static_cast<int16_t>(GetProfileInt("Config", "AutoReverse", 0));

    CSpriteWnd* pWnd = new CSpriteWnd;
    if (!pWnd->StartSaver()) {
        // No window, so no message will ever end the loop: end here, with
        // the screen's context let go and the window object deleted. The
        // film goes in ExitInstance.
        pWnd->StopSaver();
        delete pWnd;
        return FALSE;
    }
    m_pMainWnd = pWnd;
    return TRUE;
}

// CSaverApp::OnIdle
BOOL CSaverApp::OnIdle(LONG lCount)
{
    if (g_bFast && m_pFilm && m_pMainWnd) static_cast<CSpriteWnd*>(m_pMainWnd)->Animate();
    if (g_bFast) return TRUE;
    return CWinApp::OnIdle(lCount) ? TRUE : FALSE;
}

// CSaverApp::ExitInstance
int CSaverApp::ExitInstance()
{
    if (m_pFilm) {
        delete m_pFilm;
        m_pFilm = NULL;
    }
    return CWinApp::ExitInstance();
}

CSaverApp theApp;
