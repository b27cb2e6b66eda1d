// Reads any bytes as "zinbrel.ini" by both programs' rules. A record the
// setup program read in full, with both names present, must read back the
// same after it is written.
#include "config/settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    Settings reader;
    if (parse_settings(bytes, size, reader) > SETTINGS_VALUE_COUNT) std::abort();
    SetupSettings setup = parse_setup_settings(bytes, size);
    std::string written = format_settings(setup);
    Settings full;
    bool complete = parse_settings(bytes, size, full) == SETTINGS_VALUE_COUNT;
    if (!complete || setup.skin_file.empty() || setup.data_dir.empty() || !is_readable_width(setup.screen_width))
        return 0;
    SetupSettings again = parse_setup_settings(written.data(), written.size());
    if (format_settings(again) != written) std::abort();
    return 0;
}
