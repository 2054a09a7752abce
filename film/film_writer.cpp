// The film writer.
#include "film/film_writer.h"

#include "film/lzw_encode.h"

#include <cstddef>

namespace film_writer {

namespace {

// Turns a FilmDesc into the bytes of a film image. FilmChunks builds the payloads, compressing the
// frames into records on the way, and JoinChunks lays them end to end with tags, lengths and
// padding. FilmStart and FilmEnd give the same bytes around records the caller writes itself, and
// agree with the whole-image path because both rest on AcefHeader and FilmChunks. The writing
// functions do not check the desc, so HeaderProblem or FilmDescProblem has to be asked first.
constexpr uint32_t kHeaderFieldsBytes = 37;
constexpr uint64_t kChunkHeaderBytes = 8;  // the tag and the length
constexpr uint64_t kTerminatorBytes = 4;   // the zero after the last record
constexpr uint8_t kPingPong = 0x04;
constexpr uint8_t kSecondFlag = 0x08;

void PutU32At(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An exponent of 16 or more gives 0, which keeps the shift in range and which HeaderProblem and
// FrameBytes both turn away.
int DepthOf(const FilmDesc& desc) { return desc.depthExponent < 16 ? 1 << desc.depthExponent : 0; }

// Only the low byte counts, so 0x0100 shifts by 0. The result can reach 255, so callers compare it
// with 32 before shifting.
int ShiftOf(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }

}  // namespace

void AppendU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

FilmDesc MakeFilmDesc(int depth, int cx, int cy)
{
    FilmDesc d;
    uint32_t e = depth == 1 ? 0 : depth == 4 ? 2 : depth == 8 ? 3 : depth == 2 ? 1 : 3;
    d.depthExponent = e;
    // Equal exponent and correction cancel out in the horizontal shift, so the width is already in
    // pixels.
    d.depthCorrection = e;
    d.width = cx;
    d.height = cy;
    return d;
}

// Rounds up to whole bytes only: 10 pixels at 4 bits take 5 bytes, where the bitmap's stride takes
// 8.
int RowBytes(int width, int depth) { return (depth * width + 7) / 8; }

std::vector<uint8_t> PackPixels(const std::vector<uint8_t>& pixels, int width, int height, int depth)
{
    if (depth == 8) return std::vector<uint8_t>(pixels.begin(), pixels.begin() + static_cast<ptrdiff_t>(width) * height);
    int rowBytes = RowBytes(width, depth);
    std::vector<uint8_t> out(static_cast<size_t>(rowBytes) * height, 0);
    int perByte = 8 / depth;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // The mask keeps an oversized value from spilling into its neighbours' bits.
            uint8_t v = static_cast<uint8_t>(pixels[static_cast<size_t>(y) * width + x] & ((1u << depth) - 1));
            uint8_t& b = out[static_cast<size_t>(y) * rowBytes + x / perByte];
            // At 4 bits, pixels 1 and 2 give 0x21: the left one lands in the low half.
            b = static_cast<uint8_t>(b | (v << (depth * (x % perByte))));
        }
    }
    return out;
}

std::vector<uint8_t> RecordFromStream(const std::vector<uint8_t>& codeStream)
{
    std::vector<uint8_t> r;
    // The size counts its own 4 bytes, so a 10-byte stream is stored as 14; the decoder takes the
    // 4 off again.
    AppendU32(r, static_cast<uint32_t>(codeStream.size() + 4));
    r.insert(r.end(), codeStream.begin(), codeStream.end());
    return r;
}

std::vector<uint8_t> FrameRecord(const std::vector<uint8_t>& frameBytes) { return RecordFromStream(LzwEncode(frameBytes)); }

std::vector<uint8_t> AcefHeader(const FilmDesc& desc)
{
    // Bytes between the flags and the first record stay zero, three of them at the default offset
    // of 40. The minimum of 37 keeps p[36] in range even for a smaller offset.
    std::vector<uint8_t> p(desc.firstFrameOffset > kHeaderFieldsBytes ? desc.firstFrameOffset : kHeaderFieldsBytes, 0);
    PutU32At(p, 16, desc.firstFrameOffset);
    PutU32At(p, 20, static_cast<uint32_t>(desc.width));
    PutU32At(p, 24, static_cast<uint32_t>(desc.height));
    p[36] = static_cast<uint8_t>(desc.otherFlags | (desc.pingPong ? kPingPong : 0) | (desc.secondFlag ? kSecondFlag : 0));
    return p;
}

std::vector<uint8_t> AcefPayload(const FilmDesc& desc, const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> p = AcefHeader(desc);
    for (const auto& r : records) p.insert(p.end(), r.begin(), r.end());
    // A zero where the next record's size would stand ends the records.
    AppendU32(p, 0);
    return p;
}

std::vector<uint8_t> FilmStart(const FilmDesc& desc)
{
    std::vector<uint8_t> start = {'A', 'C', 'E', 'F'};
    AppendU32(start, 0);  // the length, known at the end
    std::vector<uint8_t> header = AcefHeader(desc);
    start.insert(start.end(), header.begin(), header.end());
    return start;
}

uint64_t AcefChunkLength(const FilmDesc& desc, uint64_t recordBytes)
{
    // The padding is not counted: with an offset of 40 and 14 bytes of records this is 8 + 40 + 14
    // + 4 = 66.
    return kChunkHeaderBytes + AcefHeader(desc).size() + recordBytes + kTerminatorBytes;
}

std::vector<uint8_t> FilmEnd(const FilmDesc& desc, uint64_t recordBytes)
{
    std::vector<uint8_t> end;
    AppendU32(end, 0);
    // The chunk starts the image, so its length is also the position reached: after 66, two zeros
    // lead to 68.
    for (uint64_t length = AcefChunkLength(desc, recordBytes); length % 4; length++) end.push_back(0);
    // The empty record list saves compressing the desc's own frames for a chunk that is dropped at
    // once. Dropping the first one relies on FilmChunks putting "ACEF" there.
    std::vector<FilmChunk> chunks = FilmChunks(desc, {});
    chunks.erase(chunks.begin());  // the "ACEF" chunk, written already
    std::vector<uint8_t> rest = JoinChunks(chunks);
    end.insert(end.end(), rest.begin(), rest.end());
    return end;
}

std::vector<uint8_t> AcefPayload(const FilmDesc& desc)
{
    std::vector<std::vector<uint8_t>> records;
    for (const auto& f : desc.frames) records.push_back(FrameRecord(f));
    return AcefPayload(desc, records);
}

std::vector<uint8_t> PalePayload(const FilmDesc& desc)
{
    std::vector<uint8_t> p;
    AppendU32(p, desc.colorIndex1);
    AppendU32(p, desc.colorIndex2);
    AppendU32(p, desc.colorFlags);
    AppendU32(p, desc.depthExponent);
    AppendU32(p, desc.depthCorrection);
    AppendU32(p, desc.horizontalScale);
    AppendU32(p, desc.verticalScale);
    for (size_t i = 0; i < desc.colors.size(); i++) {
        p.push_back(static_cast<uint8_t>(i));
        p.push_back(desc.colors[i].red);
        p.push_back(desc.colors[i].green);
        p.push_back(desc.colors[i].blue);
    }
    return p;
}

std::vector<uint8_t> RatePayload(const FilmRate& rate)
{
    std::vector<uint8_t> p;
    AppendU32(p, rate.kind);
    AppendU32(p, rate.value);
    AppendU32(p, rate.divisor);
    return p;
}

void AppendChunk(std::vector<uint8_t>& image, const std::string& tag, const std::vector<uint8_t>& payload)
{
    // A short tag is filled with spaces and a long one cut, so the length field stays 4 bytes into
    // the chunk.
    for (size_t i = 0; i < 4; i++) image.push_back(i < tag.size() ? static_cast<uint8_t>(tag[i]) : ' ');
    AppendU32(image, static_cast<uint32_t>(payload.size() + 8));
    image.insert(image.end(), payload.begin(), payload.end());
    while (image.size() % 4) image.push_back(0);
}

std::vector<FilmChunk> FilmChunks(const FilmDesc& desc)
{
    std::vector<std::vector<uint8_t>> records;
    for (const auto& f : desc.frames) records.push_back(FrameRecord(f));
    return FilmChunks(desc, records);
}

std::vector<FilmChunk> FilmChunks(const FilmDesc& desc, const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<FilmChunk> chunks;
    chunks.push_back({"ACEF", AcefPayload(desc, records)});
    if (desc.rate) chunks.push_back({"RATE", RatePayload(*desc.rate)});
    chunks.push_back({"PALE", PalePayload(desc)});
    // FindChunk stops at the first match, so an extra chunk tagged "PALE" does not displace the
    // film's own.
    chunks.insert(chunks.end(), desc.extraChunks.begin(), desc.extraChunks.end());
    return chunks;
}

std::vector<uint8_t> JoinChunks(const std::vector<FilmChunk>& chunks)
{
    std::vector<uint8_t> image;
    for (const auto& c : chunks) AppendChunk(image, c.tag, c.payload);
    return image;
}

std::vector<uint8_t> WriteFilm(const FilmDesc& desc) { return JoinChunks(FilmChunks(desc)); }

std::string FilmDescProblem(const FilmDesc& desc)
{
    // The header goes first, so that FrameBytes below works on a size already found good.
    std::string problem = HeaderProblem(desc);
    if (!problem.empty()) return problem;
    if (desc.frames.empty()) return "a film needs at least one frame";
    size_t bytes = FrameBytes(desc);
    for (size_t i = 0; i < desc.frames.size(); i++)
        if (desc.frames[i].size() != bytes)
            return "frame " + std::to_string(i) + " holds " + std::to_string(desc.frames[i].size()) + " bytes, not " +
                   std::to_string(bytes);
    return "";
}

size_t FrameBytes(const FilmDesc& desc)
{
    int depth = DepthOf(desc);
    // Unsigned arithmetic wraps: exponent 2 with correction 3 and scale 0 gives 0xFFFF, a shift of
    // 255, and so a width of 0.
    uint32_t shiftX16 = (desc.depthExponent - desc.depthCorrection + desc.horizontalScale) & 0xFFFF;
    int shiftX = ShiftOf(shiftX16), shiftY = ShiftOf(desc.verticalScale & 0xFFFF);
    int64_t cx = shiftX >= 32 ? 0 : desc.width >> shiftX;
    int64_t cy = shiftY >= 32 ? 0 : desc.height >> shiftY;
    if (cx <= 0 || cy <= 0 || depth == 0) return 0;
    return static_cast<size_t>(RowBytes(static_cast<int>(cx), depth)) * static_cast<size_t>(cy);
}

std::string HeaderProblem(const FilmDesc& desc)
{
    int depth = DepthOf(desc);
    if (depth != 1 && depth != 4 && depth != 8) return "bits per pixel must be 1, 4 or 8";
    if (desc.firstFrameOffset < kHeaderFieldsBytes) return "the first frame offset must be at least 37";
    // An 8-bit film with bit 7 clear lists 16 base colours; otherwise there is one per pixel
    // value: 2, 16 or 256.
    size_t wanted = depth == 8 && !(desc.colorFlags & 0x80) ? 16 : size_t(1) << depth;
    if (desc.colors.size() != wanted) return "the colour list must hold " + std::to_string(wanted) + " colours";
    uint32_t shiftX16 = (desc.depthExponent - desc.depthCorrection + desc.horizontalScale) & 0xFFFF;
    uint32_t shiftY16 = desc.verticalScale & 0xFFFF;
    int shiftX = ShiftOf(shiftX16);
    int shiftY = ShiftOf(shiftY16);
    int64_t cx = shiftX >= 32 ? (desc.width < 0 ? -1 : 0) : desc.width >> shiftX;
    int64_t cy = shiftY >= 32 ? (desc.height < 0 ? -1 : 0) : desc.height >> shiftY;
    if (cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767) return "the frame size must be 1 to 32767 pixels each way";
    // This looks at the 16-bit shifts, not their low bytes. Twice 16383 is 32766, which still fits
    // a signed 16-bit size; twice 16384 does not.
    if ((shiftX16 > 1 && cx > 16383) || (shiftY16 > 1 && cy > 16383)) return "the frame is too large to draw at twice its size";
    uint64_t stride = (static_cast<uint64_t>(depth) * cx + 31) / 32 * 4;
    // The 40 header bytes and 4 per colour slot count too: 8192 x 8192 at 8 bits fills 64 MiB with
    // pixels alone and is refused.
    if (stride * cy + 40 + 4 * (1u << depth) > (64u << 20)) return "the frame bitmap would exceed 64 MiB";
    return "";
}

}  // namespace film_writer
