// The film writer: builds film images, for the tests and the film tool.
//
// A film is written as chunks: "ACEF" (header and frame records), "RATE"
// when the film has a rate, "PALE" (depth, shifts and colours), then any
// extra chunks. The pieces are available one by one so that a test can put
// them together in another order, or spoil one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace film_writer {

struct FilmColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct FilmRate {
    uint32_t kind = 0;     // 0: hundredths of a second; 1: frames per second; 2: value / divisor seconds
    uint32_t value = 0;
    uint32_t divisor = 0;  // kind 2 only
};

struct FilmChunk {
    std::string tag;  // four characters
    std::vector<uint8_t> payload;
};

struct FilmDesc {
    // "ACEF": the header. Width and height are in the film's units: the
    // frame's pixel size shifted left by the shifts.
    int32_t width = 0;
    int32_t height = 0;
    uint32_t firstFrameOffset = 40;  // at least 37
    bool pingPong = false;
    bool secondFlag = false;
    uint8_t otherFlags = 0;  // header flag bits the player ignores

    // "PALE". Bits per pixel = 2^depthExponent; the horizontal shift is
    // depthExponent - depthCorrection + horizontalScale, the vertical shift
    // verticalScale.
    uint32_t colorIndex1 = 0;
    uint32_t colorIndex2 = 0;
    uint32_t colorFlags = 0x80;  // bit 7: the list is complete; clear for 16 base colours of an 8-bit film
    uint32_t depthExponent = 3;
    uint32_t depthCorrection = 3;
    uint32_t horizontalScale = 0;
    uint32_t verticalScale = 0;
    std::vector<FilmColor> colors;

    std::optional<FilmRate> rate;

    // Each frame's bytes as the decoder yields them: the rows from the top
    // down, (depth x width + 7) / 8 bytes each, the leftmost pixel in the
    // least significant bits (see PackPixels).
    std::vector<std::vector<uint8_t>> frames;

    std::vector<FilmChunk> extraChunks;
};

// A film of cx x cy pixels at 1, 4 or 8 bits per pixel, drawn at its own
// size, with no frames and no colours yet.
FilmDesc MakeFilmDesc(int depth, int cx, int cy);

// One byte per pixel (values below 2^depth), rows top down, into the film's
// packed rows.
std::vector<uint8_t> PackPixels(const std::vector<uint8_t>& pixels, int width, int height, int depth);
// Bytes of one packed row.
int RowBytes(int width, int depth);

// A frame record: the 32-bit size, then the code stream.
std::vector<uint8_t> RecordFromStream(const std::vector<uint8_t>& codeStream);
std::vector<uint8_t> FrameRecord(const std::vector<uint8_t>& frameBytes);

// The payloads. AcefPayload with records writes those records (and the
// terminating zero) in place of the desc's frames.
std::vector<uint8_t> AcefPayload(const FilmDesc& desc);
std::vector<uint8_t> AcefPayload(const FilmDesc& desc, const std::vector<std::vector<uint8_t>>& records);
std::vector<uint8_t> PalePayload(const FilmDesc& desc);
std::vector<uint8_t> RatePayload(const FilmRate& rate);

// The film's chunks in the order they are written, and the image of a
// sequence of chunks (each padded to a multiple of 4 bytes). With records,
// those frame records (made by FrameRecord, one at a time when the caller
// wants to show its progress) stand in for the desc's frames.
std::vector<FilmChunk> FilmChunks(const FilmDesc& desc);
std::vector<FilmChunk> FilmChunks(const FilmDesc& desc, const std::vector<std::vector<uint8_t>>& records);
std::vector<uint8_t> JoinChunks(const std::vector<FilmChunk>& chunks);
void AppendChunk(std::vector<uint8_t>& image, const std::string& tag, const std::vector<uint8_t>& payload);
void AppendU32(std::vector<uint8_t>& out, uint32_t v);

std::vector<uint8_t> WriteFilm(const FilmDesc& desc);

// A film written out a frame record at a time, by a writer that does not
// hold all its frames: FilmStart, then the records, then FilmEnd, with
// AcefChunkLength put at kAcefLengthOffset (little-endian, 32 bits) once
// the records are known, give the bytes of WriteFilm for the desc with
// those frames. The desc's own frames are not written.
constexpr size_t kAcefLengthOffset = 4;
std::vector<uint8_t> AcefHeader(const FilmDesc& desc);  // the "ACEF" payload up to the first record
std::vector<uint8_t> FilmStart(const FilmDesc& desc);   // the "ACEF" tag, a length of 0, the header
uint64_t AcefChunkLength(const FilmDesc& desc, uint64_t recordBytes);
std::vector<uint8_t> FilmEnd(const FilmDesc& desc, uint64_t recordBytes);  // the terminating zero, padding, the other chunks

// What keeps the desc from making a film that loads and fills every frame,
// or "" when nothing does.
std::string FilmDescProblem(const FilmDesc& desc);
// The same for everything but the frames, for a writer that writes them
// one at a time.
std::string HeaderProblem(const FilmDesc& desc);
// The bytes of each frame of the desc (see frames above), 0 for a size
// that makes no film.
size_t FrameBytes(const FilmDesc& desc);

}  // namespace film_writer
