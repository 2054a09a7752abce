// Colours numbered in the order in which they are first met, so that the
// pictures a film is made from can be held as one number a pixel.
#pragma once

#include "tools/kfm/picture.h"

#include <cstdint>
#include <vector>

namespace kfm {

class ColourNumbers {
public:
    ColourNumbers();

    // The colour's number, a new one for a colour not met before.
    uint32_t Number(const Rgba& colour);

    // The colours by number.
    const std::vector<Rgba>& Colours() const { return m_colours; }

private:
    void Grow();

    std::vector<Rgba> m_colours;
    // An open table with linear probing of 2^m_bits slots: the colour's 32
    // bits above its number plus 1, 0 for an empty slot; never more than
    // half full.
    unsigned m_bits = 10;
    std::vector<uint64_t> m_slots;
    uint32_t m_lastKey = 0;  // the last colour asked for, as pictures repeat colours
    uint32_t m_lastNumber = UINT32_MAX;
};

}  // namespace kfm
