// Fuzz target: the whole film path. The input is loaded as a film image;
// a film that loads has every frame decoded, twice over in another order,
// and its palette made.
#include "film/film.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu) return 0;
    CFilm* film = new CFilm;
    if (film->LoadFromMemory(data, static_cast<DWORD>(size))) {
        int16_t n = film->m_info.nFrames;
        for (int16_t i = 0; i < n; i++) film->GetFrame(i);
        for (int16_t i = n; i-- > 0;) film->GetFrame(i);
        film->m_colorTable.GetPalette();
    }
    delete film;
    return 0;
}
