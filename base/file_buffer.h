// FileBuffer: a whole file in memory, read once, then consumed byte by byte
// by the page and skin parsers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// A whole file, read once with a single read of its length.
class FileBuffer {
public:
    // Reads an open file whole, from its start; false (and the buffer
    // released) when its length cannot be told, exceeds the 32-bit size a
    // buffer keeps, or a read fails. An empty file gives size 0. The file is
    // not closed. Files are opened through read_regular_file (platform/files),
    // which lets only regular files through, so this folder needs nothing of
    // the platform layer.
    bool read_from(FILE* file);
    // The length read_from would read from an open file, which is left at
    // its start; -1 when read_from would fail for the length alone.
    static int64_t readable_length(FILE* file);
    // Holds the given bytes as if they had been read from a file.
    void assign(const uint8_t* bytes, size_t count);
    // Takes over `count` bytes at the start of `bytes` (count <= INT32_MAX)
    // without copying them: for text made from a file's bytes.
    void adopt(std::unique_ptr<uint8_t[]> bytes, int32_t count);
    int32_t size() const { return size_; }
    int32_t position() const { return position_; }
    bool ok() const { return ok_; }
    // The next byte; callers read only while position() < size(). Past the
    // end it returns 0 and does not move, so no input reads past the buffer.
    uint8_t read_byte() {
        if (position_ >= size_) return 0;
        return data_[size_t(position_++)];
    }
    void seek(int32_t p) { position_ = p < 0 ? 0 : (p > size_ ? size_ : p); }
    const uint8_t* data() const { return data_.get(); }
    void release();

private:
    // Not zero-filled when made: every byte is read or copied in at once.
    std::unique_ptr<uint8_t[]> data_;
    int32_t size_ = 0;
    int32_t position_ = 0;
    bool ok_ = false;
};
