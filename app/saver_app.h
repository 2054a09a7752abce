// CSaverApp: the program's application object. It owns the one film from
// loading to ExitInstance and keeps a copy of the film's FilmInfo, which the
// sprite window reads.
#pragma once

#include "film/film.h"
#include "platform/afx.h"

class CSaverApp : public CWinApp {
public:
    CSaverApp();
    ~CSaverApp() override;

    BOOL InitInstance() override;

    // Copy of the loaded film's FilmInfo; all zero while no film is loaded.
    FilmInfo m_filmInfo;
    // The one loaded film, or NULL.
    CFilm* m_pFilm;
};

// The one application object.
extern CSaverApp theApp;
