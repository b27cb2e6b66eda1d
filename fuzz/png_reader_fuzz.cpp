// Fuzz target: the PNG reader on arbitrary file contents, then a shrink
// and a grow of whatever it loaded.
//
// Under libFuzzer a custom mutator keeps the files worth reading: after each
// mutation every chunk's CRC is computed afresh, so libpng reads the mutated
// header and chunk fields instead of refusing the file at the first CRC. Now
// and then the pixel data is mutated instead: the IDAT chunks are inflated,
// the filtered rows mutated and deflated again into one IDAT chunk.
#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "fuzz/fuzz_input_file.h"
#include "image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = write_fuzz_input(data, size, ".png");
    if (path.empty()) return 0;
    Picture picture;
    if (read_png(picture, path.c_str()) == PICTURE_OK && picture.width <= 64 && picture.height <= 64) {
        scale_picture(picture, picture.width / 2 + 1, picture.height * 2 + 1);
        scale_picture(picture, 3, 1);
    }
    return 0;
}

#ifdef ZINBREL_LIBFUZZER

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

constexpr size_t PNG_SIGNATURE_BYTES = 8;
constexpr size_t PNG_CHUNK_OVERHEAD = 12;  // length, type, CRC

uint32_t read_be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void write_be32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Walks the chunks after the signature and writes the CRC of type and data
// into each chunk that lies wholly inside the buffer.
void fix_chunk_crcs(uint8_t* data, size_t size) {
    size_t at = PNG_SIGNATURE_BYTES;
    while (at + PNG_CHUNK_OVERHEAD <= size) {
        uint32_t length = read_be32(data + at);
        if (length > size - at - PNG_CHUNK_OVERHEAD) return;
        uLong crc = crc32(0, data + at + 4, uInt(length + 4));
        write_be32(data + at + 8 + length, uint32_t(crc));
        at += PNG_CHUNK_OVERHEAD + length;
    }
}

void append_chunk(std::vector<uint8_t>& out, const uint8_t* type, const uint8_t* body, size_t length) {
    size_t at = out.size();
    out.resize(at + PNG_CHUNK_OVERHEAD + length);
    write_be32(&out[at], uint32_t(length));
    std::memcpy(&out[at + 4], type, 4);
    if (length > 0) std::memcpy(&out[at + 8], body, length);
    write_be32(&out[at + 8 + length], uint32_t(crc32(0, &out[at + 4], uInt(length + 4))));
}

// Inflates the IDAT chunks, mutates the rows and writes the file back with
// one IDAT where the first stood. 0 when the file has no IDAT that inflates
// or the result does not fit.
size_t mutate_pixels(uint8_t* data, size_t size, size_t max_size) {
    std::vector<uint8_t> packed;
    size_t at = PNG_SIGNATURE_BYTES, first_idat = 0;
    while (at + PNG_CHUNK_OVERHEAD <= size) {
        uint32_t length = read_be32(data + at);
        if (length > size - at - PNG_CHUNK_OVERHEAD) break;
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) {
            if (first_idat == 0) first_idat = at;
            packed.insert(packed.end(), data + at + 8, data + at + 8 + length);
        }
        at += PNG_CHUNK_OVERHEAD + length;
    }
    if (first_idat == 0) return 0;
    std::vector<uint8_t> rows(64 * 1024);
    uLongf rows_size = uLongf(rows.size());
    if (uncompress(rows.data(), &rows_size, packed.data(), uLong(packed.size())) != Z_OK) return 0;
    rows.resize(size_t(rows_size) + 64);
    rows.resize(LLVMFuzzerMutate(rows.data(), size_t(rows_size), rows.size()));
    std::vector<uint8_t> repacked(compressBound(uLong(rows.size())));
    uLongf repacked_size = uLongf(repacked.size());
    if (compress(repacked.data(), &repacked_size, rows.data(), uLong(rows.size())) != Z_OK) return 0;
    std::vector<uint8_t> out(data, data + first_idat);
    append_chunk(out, reinterpret_cast<const uint8_t*>("IDAT"), repacked.data(), size_t(repacked_size));
    for (at = first_idat; at + PNG_CHUNK_OVERHEAD <= size;) {
        uint32_t length = read_be32(data + at);
        if (length > size - at - PNG_CHUNK_OVERHEAD) break;
        if (std::memcmp(data + at + 4, "IDAT", 4) != 0) out.insert(out.end(), data + at, data + at + PNG_CHUNK_OVERHEAD + length);
        at += PNG_CHUNK_OVERHEAD + length;
    }
    out.insert(out.end(), data + at, data + size);
    if (out.size() > max_size) return 0;
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
    if (seed % 4 == 0) {
        size_t mutated = mutate_pixels(data, size, max_size);
        if (mutated > 0) return mutated;
    }
    size = LLVMFuzzerMutate(data, size, max_size);
    fix_chunk_crcs(data, size);
    return size;
}

#endif
