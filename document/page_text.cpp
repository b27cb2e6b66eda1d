// Reading a page file: the bytes an editor saved, turned into the text the
// parser reads. Pages are 8-bit text with carriage returns ending lines, as
// Windows editors save them; editors elsewhere save line feeds alone and
// UTF-8. Both read here as their authors meant them.
//
// Contents
//   1. UTF-8: validating a sequence, and the ISO 8859-1 fallbacks
//   2. prepare_page_text and read_page_file
#include <cstdint>
#include <cstring>

#include "document/document.h"
#include "platform/files.h"

namespace {

// ---------------------------------------------------------------------------
// 1. UTF-8
// ---------------------------------------------------------------------------

constexpr uint8_t BOM[3] = {0xEF, 0xBB, 0xBF};

bool continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at bytes[at] and its code
// point, or 0 for a byte that does not start one (overlong forms, surrogates
// and code points beyond U+10FFFF are not well formed). Example: E2 80 99 is
// U+2019, 3 bytes; C0 80 (an overlong NUL) gives 0.
size_t utf8_sequence(const uint8_t* bytes, size_t count, size_t at, uint32_t& code_point) {
    uint8_t b = bytes[at];
    if (b < 0x80) {
        code_point = b;
        return 1;
    }
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code_point = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code_point = b & 0x0F;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code_point = b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > count) return 0;
    if (bytes[at + 1] < low || bytes[at + 1] > high) return 0;
    for (size_t k = 1; k < length; ++k) {
        if (!continuation(bytes[at + k])) return 0;
        code_point = (code_point << 6) | (bytes[at + k] & 0x3F);
    }
    return length;
}

// True when bytes from `start` are well-formed UTF-8 holding at least one
// multi-byte sequence; text of ASCII alone is read byte for byte anyway.
bool is_utf8_text(const uint8_t* bytes, size_t count, size_t start) {
    bool multi_byte = false;
    uint32_t code_point = 0;
    for (size_t at = start; at < count;) {
        size_t length = utf8_sequence(bytes, count, at, code_point);
        if (length == 0) return false;
        if (length > 1) multi_byte = true;
        at += length;
    }
    return multi_byte;
}

// Characters beyond ISO 8859-1 that have a plain ASCII form.
struct Fallback {
    uint32_t code_point;
    const char* text;
};

constexpr Fallback FALLBACKS[] = {
    {0x2010, "-"},  {0x2011, "-"},  {0x2012, "-"},  {0x2013, "-"},  {0x2014, "-"},  {0x2015, "-"},
    {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},  {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""},
    {0x2026, "..."}, {0x2032, "'"}, {0x2033, "\""}, {0x2212, "-"},
};

// The converted text: `size` bytes written at `bytes`, which has room for
// the file's length plus one byte per line feed (see converted_bound).
struct TextOut {
    uint8_t* bytes;
    size_t size = 0;
    void put(uint8_t b) { bytes[size++] = b; }
    void put(const uint8_t* from, size_t count) {
        std::memcpy(bytes + size, from, count);
        size += count;
    }
};

// Appends the ISO 8859-1 form of a code point: itself up to U+00FF, its
// fallback, or "?". Returns false when the character is not in ISO 8859-1.
// No form is longer than the UTF-8 sequence it replaces ("..." for the three
// bytes of U+2026), so the text never grows.
bool append_latin1(TextOut& out, uint32_t code_point) {
    if (code_point <= 0xFF) {
        out.put(uint8_t(code_point));
        return true;
    }
    for (const Fallback& entry : FALLBACKS) {
        if (entry.code_point != code_point) continue;
        out.put(reinterpret_cast<const uint8_t*>(entry.text), std::strlen(entry.text));
        return false;
    }
    out.put('?');
    return false;
}

// Appends a byte, a line feed that does not follow a carriage return as
// carriage return and line feed.
void append_byte(TextOut& out, uint8_t b, PageText& info) {
    if (b == 10 && (out.size == 0 || out.bytes[out.size - 1] != 13)) {
        out.put(13);
        info.line_feeds = true;
    }
    out.put(b);
}

// True when any byte has its top bit set. The bytes are OR-ed together eight
// at a time, which the compiler turns into wide loads: a page is read once
// whole before the parser starts, so this pass runs at memory speed.
bool has_high_byte(const uint8_t* bytes, size_t count) {
    uint64_t seen = 0;
    size_t at = 0;
    for (; at + 8 <= count; at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        seen |= word;
    }
    for (; at < count; ++at) seen |= bytes[at];
    return (seen & 0x8080808080808080u) != 0;
}

// True when a line feed does not follow a carriage return; memchr jumps
// from one line feed to the next.
bool has_bare_line_feed(const uint8_t* bytes, size_t count) {
    const uint8_t* end = bytes + count;
    for (const uint8_t* p = bytes; p < end; ++p) {
        p = static_cast<const uint8_t*>(std::memchr(p, 10, size_t(end - p)));
        if (!p) return false;
        if (p == bytes || p[-1] != 13) return true;
    }
    return false;
}

// Only a line feed grows (by the carriage return put before it), so the
// file's length plus its line feeds bounds the converted text.
size_t converted_bound(const uint8_t* bytes, size_t count) {
    size_t bound = count;
    const uint8_t* end = bytes + count;
    for (const uint8_t* p = bytes; p < end; ++p) {
        p = static_cast<const uint8_t*>(std::memchr(p, 10, size_t(end - p)));
        if (!p) break;
        ++bound;
    }
    return bound;
}

// The end of the run from `at` that converts to itself: bytes below 0x80
// other than the line feed. Without high bytes in the text that is the
// next line feed, which memchr finds.
size_t plain_run_end(const uint8_t* bytes, size_t count, size_t at, bool high_bytes) {
    if (!high_bytes) {
        const void* feed = std::memchr(bytes + at, 10, count - at);
        return feed ? size_t(static_cast<const uint8_t*>(feed) - bytes) : count;
    }
    size_t end = at;
    while (end < count && bytes[end] < 0x80 && bytes[end] != 10) ++end;
    return end;
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. prepare_page_text and read_page_file
// ---------------------------------------------------------------------------

void prepare_page_text(FileBuffer& file, PageText* info_out) {
    PageText info;
    const uint8_t* bytes = file.data();
    size_t count = size_t(file.size());
    size_t start = 0;
    if (count >= 3 && std::memcmp(bytes, BOM, 3) == 0) {
        start = 3;
        info.byte_order_mark = true;
    }
    bool high_bytes = has_high_byte(bytes, count);
    if (start == 0 && !high_bytes && !has_bare_line_feed(bytes, count)) {
        file.seek(0);
        if (info_out) *info_out = info;
        return;
    }
    info.utf8 = high_bytes && is_utf8_text(bytes, count, start);
    // A text that the added carriage returns could take beyond the 32-bit
    // size of a buffer is read byte for byte rather than cut.
    size_t bound = converted_bound(bytes, count);
    if (bound > size_t(INT32_MAX)) {
        file.seek(0);
        if (info_out) *info_out = PageText{};
        return;
    }
    std::unique_ptr<uint8_t[]> converted(new uint8_t[bound == 0 ? 1 : bound]);
    TextOut out{converted.get()};
    for (size_t at = start; at < count;) {
        size_t run_end = plain_run_end(bytes, count, at, high_bytes);
        if (run_end > at) {
            out.put(bytes + at, run_end - at);
            at = run_end;
            continue;
        }
        uint32_t code_point = bytes[at];
        size_t length = info.utf8 ? utf8_sequence(bytes, count, at, code_point) : 1;
        if (length > 1) {
            int32_t offset = int32_t(out.size);
            if (!append_latin1(out, code_point)) info.replaced.push_back(PageReplacement{offset, code_point});
        } else {
            append_byte(out, bytes[at], info);
        }
        at += length;
    }
    file.adopt(std::move(converted), int32_t(out.size));
    if (info_out) *info_out = info;
}

bool read_page_file(FileBuffer& file, const std::string& path, PageText* info) {
    if (!read_regular_file(path, file)) return false;
    prepare_page_text(file, info);
    return true;
}
