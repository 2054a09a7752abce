// CFilm: one loaded film, with its header copy, frame index, colour table
// and frame bitmap.
#pragma once

#include "film/color_table.h"
#include "film/dib.h"
#include "platform/win.h"

// The film values that the display reads: thirteen 16-bit words.
#pragma pack(push, 2)
struct FilmInfo {
    int16_t cxDisplay;       // width at which a frame is drawn
    int16_t cyDisplay;
    int16_t cxSource;        // the frame bitmap's width in pixels
    int16_t cySource;        // and height: the rows decoded
    uint16_t nBitsPerPixel;  // 1, 4 or 8
    DWORD dwColor1;          // colour of the header's first colour index
    DWORD dwColor2;          // and of the second
    int16_t nFrames;         // -1 until the film is loaded
    uint16_t nPeriod;        // frame period in milliseconds
    uint16_t bPingPong;      // 1: forwards then backwards instead of a loop
    uint16_t bSecondFlag;    // carried, not used by the player
};
#pragma pack(pop)
static_assert(sizeof(FilmInfo) == 26);

// One entry of the frame index.
struct FrameEntry {
    BYTE bFlags;     // bit 0 cleared when the index is built
    DWORD dwOffset;  // of the frame record within the header copy
    DWORD dwSize;    // the record's size field
};

// Why Load refused a film.
enum FilmFault : WORD {
    FILM_LOADED = 0,
    FILM_NO_HEADER,       // no "ACEF" chunk
    FILM_NO_COLORS,       // no "PALE" chunk
    FILM_SHORT_HEADER,    // "ACEF" payload shorter than the header
    FILM_SHORT_RATE,      // "RATE" payload shorter than its kind's fields
    FILM_SHORT_COLORS,    // "PALE" payload shorter than its fields and colour list
    FILM_BAD_DEPTH,       // bits per pixel other than 1, 4 or 8
    FILM_BAD_SIZE,        // a width or height of 0 or less in pixels
    FILM_TOO_LARGE,       // a frame bitmap over 64 MiB
    FILM_BAD_FIRST_FRAME, // the first frame offset lies outside the header copy
    FILM_NO_FRAMES,       // no usable frame record
    FILM_NO_MEMORY,       // a block could not be allocated
};

// A film is loaded once, then asked for frames. Everything it allocates it
// frees when it is destroyed, including after a refused Load.
class CFilm {
public:
    CFilm();
    ~CFilm();
    CFilm(const CFilm&) = delete;
    CFilm& operator=(const CFilm&) = delete;

    // Loads the film image (a block as ReadFilmFile returns it); the film
    // keeps nothing of it. FALSE for a film that cannot be played, with the
    // reason in *fault when it is given; the caller then deletes the film.
    BOOL Load(HGLOBAL hImage, FilmFault* fault = nullptr);
    BOOL LoadFromMemory(const BYTE* image, DWORD size, FilmFault* fault = nullptr);
    void ComputeSizes();
    void BuildIndex();
    void EnsureBitmap();
    void DecodeFrame(int16_t n);
    // The bitmap holding frame n, decoded unless it is the one decoded last.
    CDib& GetFrame(int16_t n);

    CDib m_dib;
    CColorTable m_colorTable;
    int16_t m_nCurrentFrame;
    FilmInfo m_info;
    uint16_t m_nShiftX;
    uint16_t m_nShiftY;
    HGLOBAL m_hHeader;
    DWORD m_dwHeaderSize;
    FrameEntry* m_pIndex;
};

// Offsets of the fields of the film header (the "ACEF" payload).
constexpr DWORD FILM_HEADER_FIRST_FRAME = 16;
constexpr DWORD FILM_HEADER_WIDTH = 20;
constexpr DWORD FILM_HEADER_HEIGHT = 24;
constexpr DWORD FILM_HEADER_FLAGS = 36;
constexpr DWORD FILM_HEADER_BYTES = 37;  // the header up to and including the flags
constexpr BYTE FILM_FLAG_PINGPONG = 0x04;
constexpr BYTE FILM_FLAG_SECOND = 0x08;
// The largest frame bitmap a film may ask for, header and colour slots
// included.
constexpr DWORD FILM_MAX_BITMAP_BYTES = 64u << 20;
// The most frames a film's index holds: frame numbers are 16-bit.
constexpr int16_t FILM_MAX_FRAMES = 32767;
