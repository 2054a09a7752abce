// Fuzz target: `kfm check` on any input. Besides never crashing, its verdict
// must agree with the saver's own loader: a film that the loader refuses
// cannot be reported as playing as intended, and one reported so loads.
#include "film/film.h"
#include "tools/kfm/film_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu) return 0;
    kfm::CheckReport report = kfm::CheckFilm(data, static_cast<DWORD>(size));
    if (report.outcome.empty()) abort();  // it always says what the saver does
    CFilm film;
    BOOL loads = film.LoadFromMemory(data, static_cast<DWORD>(size));
    if (report.PlaysAsIntended() && !loads) abort();
    return 0;
}
