// CSaverApp: the program's application object. It picks the mode from the
// command line; in saver mode it owns the one film from loading to
// ExitInstance, keeps a copy of the film's FilmInfo (which the sprite
// window reads) and, in fast mode, animates from the idle loop.
#pragma once

#include "film/film.h"
#include "platform/afx.h"

class CSaverApp : public CWinApp {
public:
    CSaverApp();
    ~CSaverApp() override;

    // The mode from the command line: the saver ("/s"), the configuration
    // ("/c", or nothing), or, for anything else, an end at once. TRUE only
    // when the saver has started.
    BOOL InitInstance() override;
    // In fast mode one animation tick per idle pass, always asking for
    // another; otherwise the framework's idle processing.
    BOOL OnIdle(LONG lCount) override;
    // Deletes the film; the framework's exit code.
    int ExitInstance() override;

    // Runs the configuration dialog with this parent (NULL: none) and stores
    // the settings on OK (config/).
    void DoConfigure(CWnd* pParent);

    // Copy of the loaded film's FilmInfo; all zero while no film is loaded.
    FilmInfo m_filmInfo;
    // The one loaded film, or NULL.
    CFilm* m_pFilm;

    DECLARE_MESSAGE_MAP()
};

// The one application object.
extern CSaverApp theApp;
