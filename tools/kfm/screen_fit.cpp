// ScreenFitNotes.
#include "tools/kfm/screen_fit.h"

namespace kfm {

// Checks width and height separately against the small screen, so a film gets none, one or two
// notes: 640 x 480 gets none, 700 x 480 one and 700 x 500 both.
std::vector<std::string> ScreenFitNotes(int cxDisplay, int cyDisplay)
{
    std::vector<std::string> notes;
    if (cxDisplay > kSmallScreenWidth)
        notes.push_back("a screen narrower than " + std::to_string(cxDisplay) + " pixels shows nothing of this film");
    if (cyDisplay > kSmallScreenHeight)
        notes.push_back("a screen less than " + std::to_string(cyDisplay) +
                        " pixels high shows only the bottom rows of this film, the sprite held against its lower edge");
    return notes;
}

}  // namespace kfm
