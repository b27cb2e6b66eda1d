// FileBuffer: a whole open file read into memory with one read of its length.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/file_buffer.h"

// Each way of filling the buffer drops the old contents first and sets ok_ last, so a failed read
// leaves it empty and not ok.
int64_t FileBuffer::readable_length(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    long length = std::ftell(file);
    if (length < 0 || int64_t(length) > int64_t(INT32_MAX)) return -1;
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return int64_t(length);
}

bool FileBuffer::read_from(FILE* file) {
    release();
    int64_t length = readable_length(file);
    bool read_all = length >= 0;
    // An empty file allocates nothing: data() stays null while ok() is true with size 0.
    if (read_all && length > 0) {
        data_.reset(new uint8_t[size_t(length)]);
        read_all = std::fread(data_.get(), 1, size_t(length), file) == size_t(length);
    }
    if (!read_all) {
        release();
        return false;
    }
    size_ = int32_t(length);
    ok_ = true;
    return true;
}

// The old storage is freed before the copy, so `bytes` must not point into this buffer; input
// beyond INT32_MAX bytes is cut there.
void FileBuffer::assign(const uint8_t* bytes, size_t count) {
    release();
    if (count > size_t(INT32_MAX)) count = size_t(INT32_MAX);
    if (count > 0) {
        data_.reset(new uint8_t[count]);
        std::memcpy(data_.get(), bytes, count);
    }
    size_ = int32_t(count);
    ok_ = true;
}

void FileBuffer::adopt(std::unique_ptr<uint8_t[]> bytes, int32_t count) {
    release();
    data_ = std::move(bytes);
    // A negative count becomes size 0, so read_byte returns 0 at once.
    size_ = count < 0 ? 0 : count;
    ok_ = true;
}

void FileBuffer::release() {
    data_.reset();
    size_ = 0;
    position_ = 0;
    ok_ = false;
}
