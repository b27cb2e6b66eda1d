// Character entities: "&" and a name, decoded into one byte.
#include <cstring>
#include <string>

#include "document/document.h"

namespace {

struct Entity {
    const char* name;
    uint8_t code;
    size_t length;  // of name, counted when the table is built
};

constexpr Entity entity(const char* name, uint8_t code) {
    return Entity{name, code, std::char_traits<char>::length(name)};
}

// Compared with the exact case of the name as written.
constexpr Entity ENTITIES_EXACT[] = {
    entity("&auml", 0xE4), entity("&Auml", 0xC4), entity("&ouml", 0xF6), entity("&Ouml", 0xD6),
    entity("&uuml", 0xFC), entity("&Uuml", 0xDC), entity("&szlig", 0xDF),
};

// Compared with the upper-cased name, so any case matches.
constexpr Entity ENTITIES_ANY_CASE[] = {
    entity("&QUOT", 0x22), entity("&NBSP", 0x20), entity("&AMP", 0x26), entity("&LT", 0x3C), entity("&GT", 0x3E),
};

// "&" and up to nine more bytes; a name reaching this length is too long.
constexpr size_t ENTITY_NAME_LIMIT = 10;

template <size_t COUNT>
int find_entity(const Entity (&table)[COUNT], const char* name, size_t length) {
    for (const Entity& entry : table)
        if (entry.length == length && std::memcmp(entry.name, name, length) == 0) return entry.code;
    return -1;
}

}  // namespace

// The name is collected from the "&" on, the ";" read but not kept. When the
// file ends first, the last byte read is not part of the name either and is
// the result of a name outside the table: "&amp" at the end of a file gives
// "p". A name of ten bytes is too long: the position goes back to the byte
// after the "&", which is read again as text.
uint8_t decode_entity(uint8_t c, FileBuffer& file) {
    if (c != '&') return c;
    int32_t start = file.position();
    char name[ENTITY_NAME_LIMIT];
    size_t length = 0;
    while (file.position() < file.size()) {
        if (length == ENTITY_NAME_LIMIT) break;
        name[length++] = char(c);
        c = file.read_byte();
        if (c == ';') break;
    }
    if (length >= ENTITY_NAME_LIMIT) {
        file.seek(start);
        return '&';
    }
    int code = find_entity(ENTITIES_EXACT, name, length);
    if (code >= 0) return uint8_t(code);
    for (size_t k = 0; k < length; ++k) name[k] = char(upper_byte(uint8_t(name[k])));
    code = find_entity(ENTITIES_ANY_CASE, name, length);
    return code >= 0 ? uint8_t(code) : c;
}
