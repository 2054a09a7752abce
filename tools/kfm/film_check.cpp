// CheckFilm.
//
// The chunk walk and the record walk follow the loader's own rules, so that
// they find what the loader finds; the loader itself then says whether it
// takes the film, and the frame decoder decodes each frame as the saver
// would. A walk of each code stream of its own adds what the decoder does
// not report: how many bytes a stream decodes to and what follows its end.
#include "tools/kfm/film_check.h"

#include "film/film.h"
#include "film/film_file.h"
#include "film/lzw_decode.h"
#include "tools/kfm/film_rate.h"
#include "tools/kfm/film_source.h"
#include "tools/kfm/picture.h"
#include "tools/kfm/screen_fit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace kfm {

namespace {

// Judges a film image held in memory and gathers findings and outcome lines in one CheckReport.
// Checker::Run walks the raw chunks before loading, so that a refused film still gets its chunk
// findings; the later steps read the loaded m_film and run only if the load succeeds. CheckFrames
// decodes each frame and records the pixel values in use and the frames that fail, which
// CheckVisible and Outcome then read. PlaysAsIntended reduces the findings to one answer.
constexpr DWORD kChunkHeaderBytes = 8;
// Codes are kept to 16 bits; a wider one ends the walk of a stream.
constexpr DWORD kLargestCode = 0xFFFF;
// WalkCodes also uses this value for "no code before this one", which is unambiguous because the
// walk stops at an end code and never stores it as the previous one.
constexpr DWORD kEndCode = 256;
constexpr uint32_t kUsualLargestShift = 2;
// Where the colour list starts in the PALE data: after seven fields of 4 bytes each, 7 * 4 = 28.
constexpr DWORD kColorList = 28;
// When this bit is clear in an 8-bit film, the list counts as 16 base colours from which all 256
// are derived.
constexpr BYTE kFullColorList = 0x80;
constexpr BYTE kKnownHeaderFlags = FILM_FLAG_PINGPONG | FILM_FLAG_SECOND;
const char* const kTags[] = {"ACEF", "RATE", "PALE"};

std::string Num(uint64_t v) { return std::to_string(v); }

std::string Bytes(uint64_t n) { return Num(n) + (n == 1 ? " byte" : " bytes"); }

// The digits are a minimum width. The longest result, "0x" and eight digits with the closing zero,
// takes 11 of the 16 characters.
std::string Hex(uint32_t v, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, v);
    return text;
}

// A tag as people can read it.
std::string ShowTag(const BYTE* tag)
{
    std::string s = "\"";
    for (int i = 0; i < 4; i++) {
        // Quotes and backslashes are escaped along with unprintable bytes, so that bytes from the
        // file cannot break up the line or be mistaken for the escapes. The bytes 41 00 22 5C show
        // as "A\x00\x22\x5C".
        if (tag[i] >= 0x20 && tag[i] < 0x7F && tag[i] != '"' && tag[i] != '\\') {
            s += static_cast<char>(tag[i]);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", tag[i]);
            s += esc;
        }
    }
    return s + "\"";
}

// Asked only after an exact comparison has failed, so true means that the tag differs in case
// alone. The cast to unsigned char matters because tolower is undefined for negative values other
// than EOF.
bool SameIgnoringCase(const BYTE* tag, const char* known)
{
    for (int i = 0; i < 4; i++)
        if (std::tolower(tag[i]) != std::tolower(static_cast<unsigned char>(known[i]))) return false;
    return true;
}

// One Checker serves one call of Run: the findings and the marks of used values pile up in its
// members and are not reset.
class Checker {
public:
    Checker(const BYTE* image, DWORD size) : m_image(image), m_size(size) {}

    CheckReport Run()
    {
        WalkChunks();
        FilmFault fault = FILM_LOADED;
        // A refused film ends the check here, because the later steps rely on the header, colour
        // table and index that a successful load sets up.
        if (!m_film.LoadFromMemory(m_image, m_size, &fault)) {
            Add(Severity::Error, "film", DescribeFault(fault, m_film));
            m_report.outcome.push_back("refused: black screen");
            return m_report;
        }
        CheckRate();
        CheckColours();
        CheckHeader();
        WalkRecords();
        CheckFrames();
        Outcome();
        return m_report;
    }

private:
    void Add(Severity s, const std::string& where, const std::string& message)
    {
        m_report.findings.push_back({s, where, message});
    }

    // The chunks as the loader's walk meets them.
    void WalkChunks()
    {
        std::map<std::string, uint64_t> first;  // known tag -> offset of its first chunk
        // Offsets are held in 64 bits so that adding a chunk length cannot wrap round and send the
        // walk backwards.
        uint64_t p = 0;
        while (p < m_size) {
            uint64_t left = m_size - p;
            if (left < kChunkHeaderBytes) {
                Add(Severity::Note, "offset " + Num(p), "the last " + Bytes(left) + " of the file are too few for a chunk");
                return;
            }
            const BYTE* c = m_image + p;
            DWORD length = ReadDword(c + 4);
            std::string where = "chunk " + ShowTag(c) + " at offset " + Num(p);
            // The length counts the chunk's own 8 header bytes, so 8 is an empty chunk. With
            // anything smaller the walk could not get past the header, and with 0 it would not
            // move at all.
            if (length < kChunkHeaderBytes) {
                Add(Severity::Warning, where,
                    "length " + Num(length) + " is below 8: the saver stops reading the file here and never reads the " +
                        Bytes(left) + " from here on");
                // The finding just added is also kept as the place where reading stopped. A short
                // tail at the end of the file does not set it.
                m_report.stop = m_report.findings.back();
                return;
            }
            if (length > left) {
                Add(Severity::Warning, where,
                    "length " + Num(length) + " runs " + Bytes(length - left) +
                        " past the end of the file: the saver stops reading the file here");
                m_report.stop = m_report.findings.back();
                return;
            }
            std::string tag(reinterpret_cast<const char*>(c), 4);
            bool known = false;
            for (const char* k : kTags) {
                if (tag == k) {
                    known = true;
                    // emplace leaves an existing entry alone and returns it, so the map keeps the
                    // offset of the first chunk with this tag, which the warning names.
                    auto [it, added] = first.emplace(tag, p);
                    if (!added)
                        Add(Severity::Warning, where,
                            "a second " + ShowTag(c) + " chunk: the saver reads only the first, at offset " +
                                Num(it->second));
                } else if (SameIgnoringCase(c, k)) {
                    // Counting the chunk as known keeps the note about unknown tags from being
                    // added to this warning.
                    known = true;
                    Add(Severity::Warning, where,
                        "the tag differs from \"" + std::string(k) +
                            "\" only in case: the saver does not read this chunk");
                }
            }
            if (!known) Add(Severity::Note, where, "an unknown tag: the saver steps over the chunk");
            // Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16. The cast comes before
            // the addition so that a length close to the 32-bit limit does not wrap to a small
            // one.
            uint64_t padded = (static_cast<uint64_t>(length) + 3) & ~3ull;
            if (padded > left) {
                Add(Severity::Note, where, "the file ends without the " + Num(padded - length) +
                                               " padding bytes that bring the chunk to a multiple of 4 bytes");
            } else {
                for (uint64_t i = length; i < padded; i++) {
                    if (c[i]) {
                        Add(Severity::Note, where, "the padding after the chunk is not all zero");
                        break;
                    }
                }
            }
            // When the last chunk lacks its padding, this moves past the end of the file and so
            // ends the loop.
            p += padded;
        }
    }

    void CheckRate()
    {
        const BYTE* rate;
        DWORD bytes;
        if (!FindChunk(m_image, m_size, "RATE", &rate, &bytes)) return;
        // Fields that a short chunk does not reach count as 0, so a missing divisor is treated
        // like a divisor of 0.
        film_writer::FilmRate r{ReadDword(rate), bytes >= 8 ? ReadDword(rate + 4) : 0u, bytes >= 12 ? ReadDword(rate + 8) : 0u};
        const std::string where = "\"RATE\"";
        if (r.kind > 2) {
            // The cases are taken in this order so that the arithmetic in the last branch, which
            // divides by the value or the divisor, runs only for a rate that gives a period.
            Add(Severity::Warning, where, "rate kind " + Num(r.kind) + " is not 0, 1 or 2: the saver uses 125 ms");
        } else if (LoaderPeriod(r) < 0) {
            Add(Severity::Warning, where,
                std::string(r.kind == 1 ? "a rate of 0 frames per second" : "a rate divisor of 0") +
                    " gives no period: the saver uses 125 ms");
        } else {
            // The period before it is cut to 16 bits, with fractions of a millisecond dropped. For
            // kind 0, a value of 7000 gives 70000 ms, of which 16 bits keep 4464; for kind 1, 30
            // gives 33 ms; for kind 2, 1 over 8 gives 125 ms.
            double exact = r.kind == 0   ? (r.value & 0xFFFF) * 10.0
                           : r.kind == 1 ? static_cast<double>(static_cast<int64_t>(1000.0 / r.value))
                                         : static_cast<double>(static_cast<int64_t>(
                                               static_cast<double>(r.value) / r.divisor * 1000.0));
            if (exact > kLongestPeriod)
                Add(Severity::Warning, where,
                    "the period works out at " + Num(static_cast<uint64_t>(exact)) + " ms, which 16 bits keep as " +
                        Num(m_film.m_info.nPeriod) + " ms");
            if (r.kind == 0 && r.value > 0xFFFF)
                Add(Severity::Note, where, "only the low 16 bits of the rate value " + Num(r.value) + " count");
        }
        // Tested apart from the cases above because a valid rate can also end at 0: by the same
        // arithmetic, 2000 frames per second is 0.5 ms, cut to 0.
        if (m_film.m_info.nPeriod == 0)
            Add(Severity::Warning, where, "a period of 0 ms: the saver's timer runs as fast as it can");
    }

    void CheckColours()
    {
        const BYTE* pale;
        DWORD bytes;
        FindChunk(m_image, m_size, "PALE", &pale, &bytes);  // the loader found it
        const std::string where = "\"PALE\"";
        static const char* const kFields[] = {"colour index 1", "colour index 2", "colour flags", "depth exponent",
                                              "depth correction", "horizontal scale", "vertical scale"};
        for (int i = 0; i < 7; i++) {
            DWORD v = ReadDword(pale + 4 * i);
            // The colour flags (i = 2) are left out because their stray bits get a note of their
            // own below.
            if (v >> 16 && i != 2)
                Add(Severity::Note, where, std::string("only the low 16 bits of the ") + kFields[i] + " " +
                                               Hex(v, 8) + " count");
        }
        DWORD flags = ReadDword(pale + 8);
        if (flags & ~static_cast<DWORD>(kFullColorList))
            Add(Severity::Note, where, "colour flags " + Hex(flags, 8) + ": bits other than 0x80 mean nothing");

        WORD depth = m_film.m_info.nBitsPerPixel;
        bool expand = depth == 8 && !(pale[8] & kFullColorList);
        // Only whole entries are counted. PALE data of 93 bytes leaves 65 for the list: 16 entries
        // and 1 byte over, which the next check reports. The number needed is 2, 16 or 256 for
        // depths of 1, 4 and 8, or 16 base colours.
        DWORD listed = (bytes - kColorList) / 4, needed = expand ? 16u : 1u << depth;
        if ((bytes - kColorList) % 4)
            Add(Severity::Note, where, "the colour list ends in a part of an entry (" + Bytes((bytes - kColorList) % 4) + ")");
        // A list long enough for all 256 colours is a warning here, since the film then shows
        // derived colours in place of most of those listed. Other surplus entries are merely not
        // read, which is a note.
        if (expand && listed >= 256)
            Add(Severity::Warning, where,
                "the list holds " + Num(listed) +
                    " colours, but as bit 7 of the colour flags is clear the saver takes only the first 16 as base "
                    "colours and derives all 256 from them");
        else if (listed > needed)
            Add(Severity::Note, where, "the list holds " + Num(listed) + " colours; the saver reads the first " + Num(needed));

        for (int i = 0; i < 2; i++) {
            WORD index = LOWORD(ReadDword(pale + 4 * i));
            if (index >= m_film.m_colorTable.m_nEntries)
                Add(Severity::Note, where,
                    std::string(kFields[i]) + " is " + Num(index) + ", beyond the table's " +
                        Num(m_film.m_colorTable.m_nEntries) + " colours (nothing uses it)");
        }

        const char* axes[] = {"horizontal", "vertical"};
        uint16_t shifts[] = {m_film.m_nShiftX, m_film.m_nShiftY};
        // The sizes are copied out while the header is locked, so the pointer is not used after
        // the unlock.
        const BYTE* header = static_cast<const BYTE*>(GlobalLock(m_film.m_hHeader));
        LONG sizes[] = {static_cast<LONG>(ReadDword(header + FILM_HEADER_WIDTH)),
                        static_cast<LONG>(ReadDword(header + FILM_HEADER_HEIGHT))};
        GlobalUnlock(m_film.m_hHeader);
        for (int a = 0; a < 2; a++) {
            // Only the low byte of the shift moves the size, while the test below looks at the
            // whole value. A shift of 257 is thus reported as unusual, with the size shifted by 1.
            BYTE count = LOBYTE(shifts[a]);
            if (shifts[a] > kUsualLargestShift)
                Add(Severity::Warning, where,
                    std::string("an unusual ") + axes[a] + " shift of " + Num(shifts[a]) +
                        " (0 to 2 are usual): the size in film units is shifted right by " + Num(count) +
                        ", yet the saver draws the frame at no more than twice its pixel size");
            // The mask picks out the bits that the shift loses: a width of 130 with a count of 2
            // leaves 130 & 3 = 2, so the picture is 32 pixels wide and 2 units are dropped. The
            // limit of 32 keeps the shift defined where a long has 32 bits.
            if (count > 0 && count < 32 && (sizes[a] & ((1L << count) - 1)))
                Add(Severity::Note, "\"ACEF\" header",
                    std::string(a ? "the height " : "the width ") + Num(static_cast<uint64_t>(sizes[a])) +
                        " is not a multiple of " + Num(1ull << count) + ": the saver drops the rest");
        }

        // Only a list used as it stands is looked at; 16 base colours are left out.
        if (!expand) {
            const BYTE* list = pale + kColorList;
            BYTE nibbles = 0;
            // Gathers the low nibbles of every red, green and blue that the saver reads; the first
            // byte of each entry is not a colour. One nonzero nibble anywhere is enough to rule
            // out widening.
            for (DWORD i = 0; i < needed; i++) nibbles |= (list[4 * i + 1] | list[4 * i + 2] | list[4 * i + 3]) & 0x0F;
            // The loop does not start unless all the nibbles were zero. It looks for the first
            // colour that is not black to serve as the example, and a list of nothing but black
            // gets no note, since widening leaves 0 at 0.
            for (DWORD i = 0; nibbles == 0 && i < needed; i++) {
                Rgb c{list[4 * i + 1], list[4 * i + 2], list[4 * i + 3]};
                if (c == Rgb{}) continue;
                // Copies the high nibble into the empty low one: 0xF0 becomes 0xFF and 0x30
                // becomes 0x33.
                auto widen = [](BYTE v) { return static_cast<uint8_t>(v | v >> 4); };
                Add(Severity::Note, where,
                    "every colour has zero low nibbles, so the saver widens them: colour " + Num(i) + ", " +
                        HexColour(c) + ", shows as " + HexColour({widen(c.red), widen(c.green), widen(c.blue)}));
                break;
            }
        }
    }

    // Everything found here is a note, so nothing in the header's flags or first offset changes
    // the verdict on the film.
    void CheckHeader()
    {
        const BYTE* header = static_cast<const BYTE*>(GlobalLock(m_film.m_hHeader));
        BYTE flags = header[FILM_HEADER_FLAGS];
        DWORD firstFrame = ReadDword(header + FILM_HEADER_FIRST_FRAME);
        GlobalUnlock(m_film.m_hHeader);
        const std::string where = "\"ACEF\" header";
        if (flags & ~kKnownHeaderFlags)
            Add(Severity::Note, where, "flags " + Hex(flags, 2) + ": bits other than 0x04 (ping-pong) and 0x08 mean nothing");
        if (flags & FILM_FLAG_SECOND) Add(Severity::Note, where, "the second flag (0x08) is set; the player does not use it");
        if (firstFrame < FILM_HEADER_BYTES)
            Add(Severity::Note, where, "the first frame record, at offset " + Num(firstFrame) + ", overlaps the header's fields");
    }

    // The records as the index meets them.
    void WalkRecords()
    {
        const BYTE* header = static_cast<const BYTE*>(GlobalLock(m_film.m_hHeader));
        DWORD size = GlobalSize(m_film.m_hHeader);
        uint64_t p = ReadDword(header + FILM_HEADER_FIRST_FRAME);
        // The loop has no limit of its own: each pass either breaks off or moves on by at least 4
        // bytes, so it ends at the latest when the chunk runs out.
        for (int n = 0;; n++) {
            std::string where = "record " + Num(n) + " at offset " + Num(p);
            // With no room left for a size field the records simply end, which costs no frame and
            // is therefore a note. A last record that exactly fills the chunk leads here on the
            // next pass.
            if (p + 4 > size) {
                Add(Severity::Note, "\"ACEF\"", "the frame records reach the end of the chunk without a terminating zero");
                break;
            }
            DWORD s = ReadDword(header + p);
            if (s == 0) {
                if (size - (p + 4) > 0)
                    Add(Severity::Note, "\"ACEF\"",
                        "the saver never reads the " + Bytes(size - (p + 4)) + " after the terminating zero");
                break;
            }
            std::string lost = "the saver's index ends before it, so the film has " + Num(n) +
                               (n == 1 ? " frame" : " frames") + " and it never reads the " + Bytes(size - p) +
                               " from here to the end of the chunk";
            // The size counts its own 4 bytes, so a smaller one cannot describe a record.
            if (s < 4) {
                Add(Severity::Warning, where, "size " + Num(s) + " is below 4: " + lost);
                break;
            }
            if (s > size - p) {
                Add(Severity::Warning, where, "size " + Num(s) + " runs " + Bytes(s - (size - p)) +
                                                  " past the end of the chunk: " + lost);
                break;
            }
            // Tested after the terminating zero and the size checks, so a film of exactly the
            // largest number of frames gets no warning; only a further sound record does.
            if (n == FILM_MAX_FRAMES) {
                Add(Severity::Warning, where,
                    "the saver indexes at most " + std::to_string(FILM_MAX_FRAMES) +
                        " frames; this record and those after it are never shown");
                break;
            }
            p += s;
        }
        // Every way out of the loop is a break, not a return, so that this unlock is always
        // reached.
        GlobalUnlock(m_film.m_hHeader);
    }

    // How a code stream reads, walked apart from the decoder.
    struct CodeWalk {
        WORD stop = LZW_DECODED;  // or the decoder's result that fits where the walk stopped
        uint64_t decoded = 0;     // bytes, up to where the walk stopped
        uint64_t codeBit = 0;     // where the last code read starts
        uint64_t endBit = 0;      // the bit after it
        DWORD code = 0;           // the last code read
        uint64_t largest = 0;     // the largest code it could have been
    };

    // Follows the codes without building any strings: a new code's string is one byte longer than
    // the previous code's, so the lengths alone give the decoded size. The result tells where the
    // walk stopped, for DecoderFault to quote.
    CodeWalk WalkCodes(const BYTE* stream, DWORD bytes)
    {
        CodeWalk w;
        // Every code takes at least 9 bits, so a stream of this many bytes
        // defines at most 8 * bytes / 9 codes above the first 257: only those
        // lengths are cleared, not the whole code space for every frame.
        std::vector<uint32_t> lengths(static_cast<size_t>(std::min<uint64_t>(kLargestCode + 1, 257 + 8ull * bytes / 9 + 1)),
                                      0);  // of each code's string
        for (int i = 0; i < 256; i++) lengths[i] = 1;
        // The walk starts at the second 9-bit position; the first nine bits are passed over
        // unread.
        uint64_t bit = 9;
        unsigned width = 9;
        uint64_t next = 257;
        DWORD prev = kEndCode;
        for (;;) {
            if (bit + width > 8ull * bytes) {
                w.stop = LZW_NO_END_CODE;
                break;
            }
            uint64_t code = 0;
            w.codeBit = bit;
            // The largest code allowed at this point is the one that this very step defines. For
            // the first code read it is 256, the end code.
            w.largest = next - 1;
            // Codes are packed from the low end: the lowest bit of each byte comes first, and the
            // first bit read becomes the lowest bit of the code.
            for (unsigned i = 0; i < width; i++, bit++) code |= static_cast<uint64_t>((stream[bit / 8] >> (bit % 8)) & 1) << i;
            w.endBit = bit;
            w.code = static_cast<DWORD>(code);
            // The width can grow to 17 bits, so a code may exceed 16 bits. This comes before the
            // test for undefined codes so that such a code is reported as too wide.
            if (code > kLargestCode) {
                w.stop = LZW_CODE_TOO_WIDE;
                break;
            }
            if (code != kEndCode && code > next - 1) {
                w.stop = LZW_UNDEFINED_CODE;
                break;
            }
            // The code just read was at most next - 1, but the following one may be next itself.
            // When next is 512 the following code therefore takes 10 bits, not 9. Changing the
            // width earlier or later would misread the rest of the stream.
            if (next >= (1ull << width)) width++;
            if (code == kEndCode) break;
            // The new length has to be set before it is added below, because a code may name the
            // string being defined. After code 65, code 257 stands for 2 bytes, 3 in all. The
            // first code defines nothing, and no length is stored beyond the 16-bit codes.
            if (prev != kEndCode && next - 1 <= kLargestCode) lengths[next - 1] = lengths[prev] + 1;
            w.decoded += lengths[code];
            prev = static_cast<DWORD>(code);
            next++;
        }
        return w;
    }

    // The decoder's result alone chooses the message; the separate walk only supplies the
    // positions and counts to go with it.
    static std::string DecoderFault(WORD result, const CodeWalk& w, uint64_t imageBytes)
    {
        switch (result) {
        case LZW_TABLE_TOO_SMALL: return "more codes than a record of its size can hold";
        case LZW_UNDEFINED_CODE:
            return "code " + Num(w.code) + " at bit " + Num(w.codeBit) + " is not defined yet (the largest so far is " +
                   Num(w.largest) + ")";
        case LZW_CODE_TOO_WIDE: return "a code of 65536 or more at bit " + Num(w.codeBit);
        case LZW_STREAM_TOO_SHORT:
            return "the end code comes after " + Bytes(w.decoded) + ", before the picture's " + Num(imageBytes) +
                   " are filled";
        case LZW_NO_END_CODE: return "the record ends before the end code";
        case LZW_NO_MEMORY: return "no memory to decode it";
        default: return "the decoder refuses it (result " + Num(result) + ")";
        }
    }

    // All frames are decoded into the same buffer, so the values of one have to be marked before
    // the next is decoded.
    void CheckFrames()
    {
        const FilmInfo& info = m_film.m_info;
        // Rows are rounded up to whole bytes and then to 4 bytes in memory: 13 pixels of 4 bits
        // are 52 bits, so 7 bytes in a stride of 8. The picture's size below counts the 7, without
        // the padding.
        DWORD rowBytes = (static_cast<DWORD>(info.nBitsPerPixel) * static_cast<DWORD>(info.cxSource) + 7) / 8;
        DWORD stride = (rowBytes + 3) & ~3u;
        uint64_t imageBytes = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(info.cySource);
        std::vector<BYTE> rows(static_cast<size_t>(stride) * static_cast<size_t>(info.cySource));
        const BYTE* header = static_cast<const BYTE*>(GlobalLock(m_film.m_hHeader));
        for (int n = 0; n < info.nFrames; n++) {
            const FrameEntry& e = m_film.m_pIndex[n];
            const BYTE* record = header + e.dwOffset;
            // The table is sized from this record alone. The size passed on is that of the vector
            // itself, so the decoder is not told of more room than there is.
            DWORD tableBytes = LzwTableSize(static_cast<LONG>(e.dwSize));
            std::vector<DWORD> table(tableBytes / 4);
            // The target is the last row of the buffer and the row step is negative, so the
            // picture lies bottom-up in memory.
            WORD result = LzwDecode(record, static_cast<int16_t>(-static_cast<LONG>(stride)),
                                    static_cast<WORD>(stride - rowBytes), static_cast<WORD>(info.cySource),
                                    rows.data() + (static_cast<size_t>(info.cySource) - 1) * stride, table.data(),
                                    static_cast<DWORD>(table.size() * 4), info.nBitsPerPixel);
            // The stream starts after the record's 4-byte size field.
            CodeWalk w = WalkCodes(record + 4, e.dwSize - 4);
            std::string where = "frame " + Num(n);
            if (result != LZW_DECODED) {
                Add(Severity::Error, where, DecoderFault(result, w, imageBytes));
                // A frame that fails is remembered for Outcome and skipped before its values are
                // marked, as the buffer does not hold its proper picture.
                m_badFrames.push_back(n);
                continue;
            }
            MarkValuesInUse(rows, stride, info.nBitsPerPixel, info.cxSource, info.cySource);
            // Too few bytes already count as a decoder error above, so only a surplus remains to
            // be found here.
            if (w.decoded > imageBytes)
                Add(Severity::Warning, where,
                    "the stream decodes to " + Bytes(w.decoded) + " where the picture holds " + Num(imageBytes) +
                        ": the saver drops the first " + Num(w.decoded - imageBytes) + ", which shifts the picture");
            // The end code may finish inside a byte, and that whole byte counts as read: an end at
            // bit 36 uses 5 bytes.
            uint64_t used = (w.endBit + 7) / 8;
            if (e.dwSize - 4 > used)
                Add(Severity::Note, where, "the saver never reads the " + Bytes(e.dwSize - 4 - used) + " after the end code");
        }
        GlobalUnlock(m_film.m_hHeader);
        // Has to wait for the last frame, since one visible pixel anywhere settles the question.
        CheckVisible();
    }

    // The pixel values of a decoded frame, its rows bottom-up, the leftmost
    // pixel in the most significant bits.
    void MarkValuesInUse(const std::vector<BYTE>& rows, DWORD stride, int depth, int cx, int cy)
    {
        m_decodedAny = true;
        for (int y = 0; y < cy; y++) {
            const BYTE* row = rows.data() + static_cast<size_t>(y) * stride;
            if (depth == 8) {
                for (int x = 0; x < cx; x++) m_used[row[x]] = true;
                continue;
            }
            for (int x = 0; x < cx; x++) {
                // For depths of 1 and 4 several pixels share a byte. At depth 4, pixel 2 starts at
                // bit 8 and is shifted down by 4 (the high nibble of byte 1), and pixel 3 starts
                // at bit 12 and is not shifted (the low nibble).
                int bit = x * depth;
                m_used[(row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)] = true;
            }
        }
    }

    // A film that shows nothing on the saver's black screen.
    void CheckVisible()
    {
        // With no decoded frame there are no values to judge, and the warning would come out by
        // default.
        if (!m_decodedAny) return;
        const CColorTable& table = m_film.m_colorTable;
        for (int v = 0; v < 256; v++) {
            if (!m_used[v]) continue;
            if (v >= table.m_nEntries) return;  // a colour slot the table does not fill
            const ColorEntry& e = table.m_pEntries[v];
            // The first colour in use that can be seen ends the check without a finding.
            if (!NearlyBlack({e.red, e.green, e.blue})) return;
        }
        Add(Severity::Warning, "frames",
            "every pixel of every frame is black or nearly (" + NearlyBlackRule() +
                "), so the film cannot be seen on the saver's black screen; if it was made from pictures drawn on "
                "transparency, make it again with kfm make --background and a light colour");
    }

    // Runs last because it lists the failed frames that CheckFrames collected. The size drawn is
    // added only where it differs from the source size.
    void Outcome()
    {
        const FilmInfo& i = m_film.m_info;
        std::string size = Num(static_cast<uint64_t>(i.cxSource)) + "x" + Num(static_cast<uint64_t>(i.cySource));
        if (i.cxDisplay != i.cxSource || i.cyDisplay != i.cySource)
            size += " (drawn at " + Num(static_cast<uint64_t>(i.cxDisplay)) + "x" + Num(static_cast<uint64_t>(i.cyDisplay)) + ")";
        m_report.outcome.push_back("plays " + Num(static_cast<uint64_t>(i.nFrames)) +
                                   (i.nFrames == 1 ? " frame of " : " frames of ") + size + " at " + Num(i.nPeriod) +
                                   " ms, " + (i.bPingPong ? "forwards then backwards" : "in a loop"));
        for (int n : m_badFrames)
            m_report.outcome.push_back("frame " + Num(n) + " keeps the previous picture" +
                                       (n == 0 ? " (at the start, the new bitmap's uncleared memory)" : ""));
        for (const std::string& note : ScreenFitNotes(i.cxDisplay, i.cyDisplay)) m_report.outcome.push_back(note);
    }

    // Borrowed, not copied: the caller's image has to outlast the Checker.
    const BYTE* m_image;
    DWORD m_size;
    CFilm m_film;
    CheckReport m_report;
    // In ascending order, as the frames are checked in turn.
    std::vector<int> m_badFrames;
    std::array<bool, 256> m_used{};  // pixel values of the frames that decode
    // Tells "no frame decoded" from "no value marked yet".
    bool m_decodedAny = false;
};

}  // namespace

// No findings at all counts as playing as intended. A refused film cannot, because Run adds an
// error for it, and neither can one whose reading stopped early, as that stop is also a warning in
// the list.
bool CheckReport::PlaysAsIntended() const
{
    for (const auto& f : findings)
        if (f.severity != Severity::Note) return false;
    return true;
}

const char* SeverityName(Severity s)
{
    switch (s) {
    case Severity::Note: return "note";
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new severity has no name here.
    return "?";
}

// The Checker lives only for this call and the report is returned by value, so the image need not
// be kept afterwards on its account.
CheckReport CheckFilm(const BYTE* image, DWORD size) { return Checker(image, size).Run(); }

}  // namespace kfm
