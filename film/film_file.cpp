// ReadFilmFile, FindChunk, CopyChunk.
#include "film/film_file.h"

#include <cstring>

namespace {

constexpr DWORD kChunkHeaderBytes = 8;

}  // namespace

// ReadFilmFile
// A file larger than FILM_MAX_FILE_BYTES is not read: it gives an empty
// block, which is no film. A file that delivers less than its reported
// length (as those under /proc and /sys do) gives a block of what it
// delivered, so that nothing unread is ever taken for the film.
HGLOBAL ReadFilmFile(const char* path)
{
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
    DWORD length = file.GetLength();
    if (length > FILM_MAX_FILE_BYTES) return GlobalAlloc(GMEM_MOVEABLE, 0);
    HGLOBAL hImage = GlobalAlloc(GMEM_MOVEABLE, length);
    if (!hImage) return nullptr;
    if (length > 0) {
        void* p = GlobalLock(hImage);
        DWORD read = file.ReadHuge(p, length);
        if (read < length) {
            HGLOBAL hRead = GlobalAlloc(GMEM_MOVEABLE, read);
            if (hRead && read > 0) {
                std::memcpy(GlobalLock(hRead), p, read);
                GlobalUnlock(hRead);
            }
            GlobalUnlock(hImage);
            GlobalFree(hImage);
            return hRead;
        }
        GlobalUnlock(hImage);
    }
    return hImage;
}

// FindChunk
BOOL FindChunk(const BYTE* image, DWORD size, const char* tag, const BYTE** payload, DWORD* length)
{
    // 64 bits, so that a chunk length near 4 GiB cannot wrap the position
    // back into the image.
    uint64_t p = 0;
    while (p < size) {
        if (size - p < kChunkHeaderBytes) return FALSE;
        DWORD chunkLength = ReadDword(image + p + 4);
        if (chunkLength < kChunkHeaderBytes || chunkLength > size - p) return FALSE;
        if (std::memcmp(image + p, tag, 4) == 0) {
            *payload = image + p + kChunkHeaderBytes;
            *length = chunkLength - kChunkHeaderBytes;
            return TRUE;
        }
        p += (static_cast<uint64_t>(chunkLength) + 3) & ~static_cast<uint64_t>(3);
    }
    return FALSE;
}

// CopyChunk
HGLOBAL CopyChunk(const BYTE* image, DWORD size, const char* tag)
{
    const BYTE* payload;
    DWORD length;
    if (!FindChunk(image, size, tag, &payload, &length)) return nullptr;
    HGLOBAL hCopy = GlobalAlloc(GMEM_MOVEABLE, length);
    if (!hCopy) return nullptr;
    if (length > 0) {
        std::memcpy(GlobalLock(hCopy), payload, length);
        GlobalUnlock(hCopy);
    }
    return hCopy;
}
