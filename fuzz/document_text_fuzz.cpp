// Fuzzes decode_entity over every "&" of the input, and parse_number and
// to_upper on the input as text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileBuffer file;
    file.assign(data, size);
    while (file.position() < file.size()) {
        int32_t before = file.position();
        uint8_t c = file.read_byte();
        decode_entity(c, file);
        if (file.position() <= before || file.position() > file.size()) std::abort();
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    parse_number(text);
    std::string upper = text;
    to_upper(upper);
    if (upper.size() != text.size()) std::abort();
    return 0;
}
