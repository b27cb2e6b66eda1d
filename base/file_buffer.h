// FileBuffer: a whole file in memory, read once, then consumed byte by byte
// by the page and skin parsers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A whole file, read once with a single read of its length.
class FileBuffer {
public:
    // Reads the file at exactly this path; false when it cannot be opened or
    // read. An empty file opens with size 0. Magazine names are resolved by
    // the caller first (resolve_magazine_path), so this folder needs nothing
    // of the platform layer.
    bool open(const std::string& path);
    // Holds the given bytes as if they had been read from a file.
    void assign(const uint8_t* bytes, size_t count);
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
    const uint8_t* data() const { return data_.data(); }
    void release();

private:
    std::vector<uint8_t> data_;
    int32_t size_ = 0;
    int32_t position_ = 0;
    bool ok_ = false;
};
