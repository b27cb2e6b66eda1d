// The two background pictures of a skin, made the same way for both demo
// skins: the frame painted once, then every button raised on the DEFAULT
// picture and pressed on the ACTIVATED one, whose alpha byte is 0 exactly on
// the button pixels and 255 everywhere else.
#pragma once

#include <string>

#include "tools/demo_generator/canvas.h"
#include "tools/demo_generator/skin_layout.h"

struct BackgroundArt {
    const char* stem;  // the files are stem.png (RGB) and stem_pressed.png (RGBA)
    void (*paint_frame)(Canvas& canvas);
    void (*paint_button)(Canvas& canvas, int k, bool pressed);
    const SkinLayout* layout;
    float button_radius;  // the rounded shape whose pixels belong to a button
};

// Paints and writes both pictures into skins_dir; 0, or 1 after a message.
int write_background_pair(const std::string& skins_dir, const BackgroundArt& art);
