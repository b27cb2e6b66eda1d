// The buttons' icons, shared by both skins: drawn with coverage around a
// centre point (cx, cy), about 20 x 16 pixels each.
#pragma once

#include "tools/demo_generator/canvas.h"

// The icon of button k in the reader's fixed order (B_END, B_HELP, ...).
// `back` is the button's face colour, which the disc icon's hole shows.
void paint_icon(Canvas& canvas, int k, float cx, float cy, Rgb c, Rgb back);
// The power sign: a ring open at the top with a bar through the gap.
void power_icon(Canvas& canvas, float cx, float cy, Rgb c);
// A thick line as two triangles.
void stroke_line(Canvas& canvas, float x0, float y0, float x1, float y1, float width, Rgb c);
