// ColourNumbers.
#include "tools/kfm/colour_numbers.h"

namespace kfm {

namespace {

// Finds a colour by its four bytes packed into one key, first against the last colour asked for,
// then by probing the table, where an empty slot means a new colour that takes the next number.
// Numbers index the colour list and stay the same when the table grows.
uint32_t Key(const Rgba& c)
{
    return static_cast<uint32_t>(c.red) << 24 | static_cast<uint32_t>(c.green) << 16 |
           static_cast<uint32_t>(c.blue) << 8 | c.alpha;
}

size_t Home(uint32_t key, unsigned bits) { return static_cast<uint32_t>(key * 0x9E3779B1u) >> (32 - bits); }

}  // namespace

ColourNumbers::ColourNumbers() : m_slots(size_t(1) << m_bits, 0) {}

uint32_t ColourNumbers::Number(const Rgba& colour)
{
    uint32_t key = Key(colour);
    // UINT32_MAX means nothing was asked yet; without that test, transparent black, whose key is
    // 0, would match the initial m_lastKey.
    if (key == m_lastKey && m_lastNumber != UINT32_MAX) return m_lastNumber;
    size_t mask = m_slots.size() - 1;
    for (size_t i = Home(key, m_bits);; i = (i + 1) & mask) {
        uint64_t slot = m_slots[i];
        if (slot == 0) {
            uint32_t number = static_cast<uint32_t>(m_colours.size());
            m_colours.push_back(colour);
            m_slots[i] = static_cast<uint64_t>(key) << 32 | (number + 1ull);
            // Comes after the slot is filled, so that Grow moves it too: with 1024 slots, the
            // 513th colour doubles the table. The free slots are what ends the probing.
            if (2 * m_colours.size() > m_slots.size()) Grow();
            m_lastKey = key;
            m_lastNumber = number;
            return number;
        }
        if (slot >> 32 == key) {
            m_lastKey = key;
            m_lastNumber = static_cast<uint32_t>(slot) - 1;
            return m_lastNumber;
        }
    }
}

void ColourNumbers::Grow()
{
    std::vector<uint64_t> old;
    old.swap(m_slots);
    m_bits++;
    m_slots.assign(size_t(1) << m_bits, 0);
    size_t mask = m_slots.size() - 1;
    for (uint64_t slot : old) {
        if (!slot) continue;
        size_t i = Home(static_cast<uint32_t>(slot >> 32), m_bits);
        while (m_slots[i]) i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

}  // namespace kfm
