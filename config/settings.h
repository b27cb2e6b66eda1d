// The configuration file "zinbrel.ini" shared by the reader and the setup
// program: nine values, one per line, read as white-space separated words.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* SETTINGS_FILE_NAME = "zinbrel.ini";

struct Settings {
    bool use_skin_size = true;
    int32_t screen_width = 800;
    bool fullscreen = true;
    bool no_true_color = false;
    bool no_sound = false;
    bool no_effects = false;
    std::string skin_file = "psychedelic.skn";
    std::string data_dir = "data";
    bool play_all_modules = false;
};

// The reader's rules: reads "zinbrel.ini" from the working directory; every
// value not read keeps its reader default. Returns false when the file cannot
// be opened (the caller shows "Cannot open config file, using default
// values..."), true otherwise.
bool read_settings(Settings& settings);
bool read_settings_from(const std::string& file_name, Settings& settings);
