// CFilm: loading a film, its frame index and decoding its frames.
#include "film/film.h"

#include "film/film_file.h"
#include "film/lzw_decode.h"
#include "platform/trace/trace.h"

namespace {

constexpr WORD kDefaultPeriod = 125;  // ms, for a film without a usable rate
constexpr double kMillisecondsPerSecond = 1000.0;

constexpr DWORD kRateKindHundredths = 0;  // value: hundredths of a second per frame
constexpr DWORD kRateKindPerSecond = 1;   // value: frames per second
constexpr DWORD kRateKindRatio = 2;       // value / divisor: seconds per frame

// Fields of the colour chunk ("PALE").
constexpr DWORD kColorIndex1 = 0;
constexpr DWORD kColorIndex2 = 4;
constexpr DWORD kColorFlags = 8;
constexpr DWORD kDepthExponent = 12;
constexpr DWORD kDepthCorrection = 16;
constexpr DWORD kHorizontalScale = 20;
constexpr DWORD kVerticalScale = 24;
constexpr DWORD kColorList = 28;
constexpr BYTE kFullColorList = 0x80;
constexpr WORD kBaseColors = 16;

constexpr DWORD kRecordSizeBytes = 4;

BOOL Refuse(FilmFault* fault, FilmFault why)
{
    if (fault) *fault = why;
    return FALSE;
}

// A period worked out in double precision: truncated toward zero, of which
// the low 16 bits are kept.
WORD PeriodFrom(double milliseconds) { return static_cast<WORD>(static_cast<int64_t>(milliseconds)); }

// An arithmetic shift right by count bits, 32 or more leaving 0 or -1.
LONG ShiftRight(LONG v, BYTE count)
{
    if (count >= 32) return v < 0 ? -1 : 0;
    return v >> count;
}

// The size of the frame bitmap's block: header, colour slots and rows.
uint64_t BitmapBytes(int16_t cx, int16_t cy, WORD depth)
{
    uint64_t stride = ((static_cast<uint64_t>(depth) * static_cast<uint64_t>(cx) + 31) & ~31ull) / 8;
    return stride * static_cast<uint64_t>(cy) + sizeof(BITMAPINFOHEADER) + 4ull * (1u << depth);
}

}  // namespace

// CFilm::CFilm
CFilm::CFilm()
    : m_nCurrentFrame(-1), m_info(), m_nShiftX(0), m_nShiftY(0), m_hHeader(nullptr), m_dwHeaderSize(0),
      m_pIndex(nullptr)
{
    m_info.nFrames = -1;
}

// CFilm::~CFilm
// The index is a fixed local block, whose handle is its address.
CFilm::~CFilm()
{
    if (m_pIndex) LocalFree(reinterpret_cast<HLOCAL>(m_pIndex));
    m_pIndex = nullptr;
    m_dib.Release();
    m_colorTable.Free();
    if (m_hHeader) GlobalFree(m_hHeader);
    m_hHeader = nullptr;
}

// CFilm::Load
BOOL CFilm::Load(HGLOBAL hImage, FilmFault* fault)
{
    const BYTE* image = static_cast<const BYTE*>(GlobalLock(hImage));
    DWORD size = image ? GlobalSize(hImage) : 0;
    BOOL loaded = LoadFromMemory(image, size, fault);
    if (image) GlobalUnlock(hImage);
    return loaded;
}

// CFilm::LoadFromMemory
// The steps run in their fixed order; each refuses the film where it would
// otherwise read past a payload or leave a value the player cannot use.
BOOL CFilm::LoadFromMemory(const BYTE* image, DWORD size, FilmFault* fault)
{
    if (fault) *fault = FILM_LOADED;

    // 1. The film's own copy of the header and frames.
    m_hHeader = CopyChunk(image, size, "ACEF");
    if (!m_hHeader) {
        const BYTE* payload;
        DWORD length;
        return Refuse(fault, FindChunk(image, size, "ACEF", &payload, &length) ? FILM_NO_MEMORY : FILM_NO_HEADER);
    }

    // 2. The frame period. A kind the film does not know, or a rate whose
    // division has no result, gives the default period.
    const BYTE* rate;
    DWORD rateBytes;
    if (!FindChunk(image, size, "RATE", &rate, &rateBytes)) {
        m_info.nPeriod = kDefaultPeriod;
    } else {
        if (rateBytes < 4) return Refuse(fault, FILM_SHORT_RATE);
        DWORD kind = ReadDword(rate);
        DWORD needed = kind == kRateKindHundredths || kind == kRateKindPerSecond ? 8 : kind == kRateKindRatio ? 12 : 4;
        if (rateBytes < needed) return Refuse(fault, FILM_SHORT_RATE);
        switch (kind) {
        case kRateKindHundredths:
            m_info.nPeriod = static_cast<WORD>(LOWORD(ReadDword(rate + 4)) * 10);
            break;
        case kRateKindPerSecond: {
            DWORD perSecond = ReadDword(rate + 4);
            m_info.nPeriod = perSecond ? PeriodFrom(kMillisecondsPerSecond / perSecond) : kDefaultPeriod;
            break;
        }
        case kRateKindRatio: {
            DWORD value = ReadDword(rate + 4);
            DWORD divisor = ReadDword(rate + 8);
            m_info.nPeriod = divisor ? PeriodFrom(static_cast<double>(value) / divisor * kMillisecondsPerSecond)
                                     : kDefaultPeriod;
            break;
        }
        default: m_info.nPeriod = kDefaultPeriod; break;
        }
    }

    // 3. Depth, shifts and colours.
    const BYTE* pale;
    DWORD paleBytes;
    if (!FindChunk(image, size, "PALE", &pale, &paleBytes)) return Refuse(fault, FILM_NO_COLORS);
    if (paleBytes < kColorList) return Refuse(fault, FILM_SHORT_COLORS);
    WORD exponent = LOWORD(ReadDword(pale + kDepthExponent));
    m_nShiftX = static_cast<uint16_t>(exponent - LOWORD(ReadDword(pale + kDepthCorrection)) +
                                      LOWORD(ReadDword(pale + kHorizontalScale)));
    m_nShiftY = LOWORD(ReadDword(pale + kVerticalScale));
    BYTE e = LOBYTE(exponent);
    m_info.nBitsPerPixel = static_cast<uint16_t>(e < 16 ? 1u << e : 0u);
    WORD depth = m_info.nBitsPerPixel;
    if (depth != 1 && depth != 4 && depth != 8) return Refuse(fault, FILM_BAD_DEPTH);
    WORD expand = depth == 8 && !(pale[kColorFlags] & kFullColorList);
    DWORD listed = expand ? kBaseColors : 1u << depth;
    if (paleBytes < kColorList + 4 * listed) return Refuse(fault, FILM_SHORT_COLORS);
    m_colorTable.Build(reinterpret_cast<const ColorEntry*>(pale + kColorList), depth, expand);
    if (m_colorTable.m_nEntries == 0) return Refuse(fault, FILM_NO_MEMORY);
    m_info.dwColor1 = m_colorTable.GetColor(LOWORD(ReadDword(pale + kColorIndex1)));
    m_info.dwColor2 = m_colorTable.GetColor(LOWORD(ReadDword(pale + kColorIndex2)));

    // 4. Header flags.
    if (GlobalSize(m_hHeader) < FILM_HEADER_BYTES) return Refuse(fault, FILM_SHORT_HEADER);
    const BYTE* header = static_cast<const BYTE*>(GlobalLock(m_hHeader));
    BYTE flags = header[FILM_HEADER_FLAGS];
    GlobalUnlock(m_hHeader);
    m_info.bPingPong = (flags & FILM_FLAG_PINGPONG) ? 1 : 0;
    m_info.bSecondFlag = (flags & FILM_FLAG_SECOND) ? 1 : 0;

    // 5.
    m_dwHeaderSize = GlobalSize(m_hHeader);

    // 6. Sizes.
    ComputeSizes();
    if (m_info.cxSource <= 0 || m_info.cySource <= 0 || m_info.cxDisplay <= 0 || m_info.cyDisplay <= 0)
        return Refuse(fault, FILM_BAD_SIZE);
    if (BitmapBytes(m_info.cxSource, m_info.cySource, depth) > FILM_MAX_BITMAP_BYTES)
        return Refuse(fault, FILM_TOO_LARGE);

    // 7. The frame index.
    header = static_cast<const BYTE*>(GlobalLock(m_hHeader));
    DWORD firstFrame = ReadDword(header + FILM_HEADER_FIRST_FRAME);
    GlobalUnlock(m_hHeader);
    if (firstFrame >= m_dwHeaderSize) return Refuse(fault, FILM_BAD_FIRST_FRAME);
    BuildIndex();
    if (m_info.nFrames <= 0) return Refuse(fault, FILM_NO_FRAMES);
    if (!m_pIndex) return Refuse(fault, FILM_NO_MEMORY);
    return TRUE;
}

// CFilm::ComputeSizes
// A shift above 1 in a direction draws the frame at twice its pixel size
// there.
void CFilm::ComputeSizes()
{
    if (!m_hHeader || GlobalSize(m_hHeader) < FILM_HEADER_BYTES) return;
    const BYTE* header = static_cast<const BYTE*>(GlobalLock(m_hHeader));
    int16_t w = static_cast<int16_t>(ShiftRight(static_cast<LONG>(ReadDword(header + FILM_HEADER_WIDTH)), LOBYTE(m_nShiftX)));
    int16_t h = static_cast<int16_t>(ShiftRight(static_cast<LONG>(ReadDword(header + FILM_HEADER_HEIGHT)), LOBYTE(m_nShiftY)));
    m_info.cxSource = w;
    m_info.cySource = h;
    if (m_nShiftX > 1) w = static_cast<int16_t>(w * 2);
    if (m_nShiftY > 1) h = static_cast<int16_t>(h * 2);
    m_info.cxDisplay = w;
    m_info.cyDisplay = h;
    GlobalUnlock(m_hHeader);
}

// CFilm::BuildIndex
// The records follow each other from the first frame offset up to a 32-bit
// zero. A record whose size is below 4 or that runs past the header copy
// ends the index before it, and so does the end of the copy; at most 32767
// records are indexed. When the index cannot be allocated, nFrames keeps the
// count and m_pIndex stays null.
void CFilm::BuildIndex()
{
    if (m_pIndex) return;
    if (!m_hHeader || GlobalSize(m_hHeader) < FILM_HEADER_BYTES) return;
    const BYTE* header = static_cast<const BYTE*>(GlobalLock(m_hHeader));
    DWORD size = GlobalSize(m_hHeader);
    DWORD first = ReadDword(header + FILM_HEADER_FIRST_FRAME);

    int16_t n = 0;
    uint64_t p = first;
    while (n < FILM_MAX_FRAMES && p + kRecordSizeBytes <= size) {
        DWORD recordSize = ReadDword(header + p);
        if (recordSize < kRecordSizeBytes || recordSize > size - p) break;
        n++;
        p += recordSize;
    }
    m_info.nFrames = n;

    if (n > 0) {
        m_pIndex = LocalPtr<FrameEntry>(LocalAlloc(LMEM_FIXED, n * static_cast<UINT>(sizeof(FrameEntry))));
        if (m_pIndex) {
            DWORD offset = first;
            for (int16_t i = 0; i < n; i++) {
                m_pIndex[i].bFlags &= static_cast<BYTE>(~1u);
                m_pIndex[i].dwOffset = offset;
                m_pIndex[i].dwSize = ReadDword(header + offset);
                offset += m_pIndex[i].dwSize;
            }
        }
    }
    GlobalUnlock(m_hHeader);
}

// CFilm::EnsureBitmap
void CFilm::EnsureBitmap()
{
    if (!m_dib.m_pBits)
        m_dib.Create(m_info.cxSource, m_info.cySource, m_info.cxDisplay, m_info.cyDisplay, m_info.nBitsPerPixel,
                     &m_colorTable);
}

// CFilm::DecodeFrame
// The decoder's result is not looked at: a frame it cannot decode leaves
// the bitmap as it was and still counts as the current frame. A frame number
// the film does not have changes nothing; nor does a frame for which the
// bitmap or the work table cannot be allocated, so that asking again tries
// again.
void CFilm::DecodeFrame(int16_t n)
{
    if (n == m_nCurrentFrame) return;
    if (n < 0 || n >= m_info.nFrames || !m_pIndex) return;
    const BYTE* header = static_cast<const BYTE*>(GlobalLock(m_hHeader));
    const FrameEntry& e = m_pIndex[n];
    EnsureBitmap();
    if (m_dib.m_pBits) {
        DWORD tableBytes = LzwTableSize(static_cast<LONG>(e.dwSize));
        HGLOBAL hTable = GlobalAlloc(GMEM_MOVEABLE, tableBytes);
        if (hTable) {
            auto* table = static_cast<DWORD*>(GlobalLock(hTable));
            LONG rowBytes = (static_cast<LONG>(m_dib.m_pInfo->biBitCount) * m_dib.m_nWidth + 7) / 8;
            LONG stride = (rowBytes + 3) & ~3;
            LzwDecode(header + e.dwOffset, static_cast<int16_t>(-stride), static_cast<WORD>(stride - rowBytes),
                      static_cast<WORD>(m_info.cySource), m_dib.m_pBits + (m_info.cySource - 1) * stride, table,
                      tableBytes, m_info.nBitsPerPixel);
            GlobalUnlock(hTable);
            GlobalFree(hTable);
            m_nCurrentFrame = n;
        }
    }
    GlobalUnlock(m_hHeader);
}

// CFilm::GetFrame
CDib& CFilm::GetFrame(int16_t n)
{
    BOOL decoded = n != m_nCurrentFrame;
    DecodeFrame(n);
    decoded = decoded && m_nCurrentFrame == n;
    VTRACE(trace::Film, "GetFrame").Int("n", n).Bool("decoded", decoded);
    return m_dib;
}
