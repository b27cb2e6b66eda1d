// Where the frame goes in a window or on a screen larger or smaller than it,
// and where a pointer position there lies in the frame.
//
// The frame keeps its aspect: it is scaled by one factor for both axes and
// centred, with black bars on the two sides the factor leaves free. A whole
// factor is shown with nearest-neighbour sampling (sharp pixels), any other
// with linear filtering.
#pragma once

#include <cstdint>

struct Viewport {
    int32_t x = 0;  // left and top of the scaled frame in the output
    int32_t y = 0;
    int32_t width = 0;  // size of the scaled frame, at most the output's
    int32_t height = 0;
    bool nearest = true;  // the factor is a whole number
};

// The frame (frame_width x frame_height) in an output of out_width x
// out_height. With whole_multiples (a window) an output at least as large as
// the frame gets the largest whole factor that fits; otherwise (full screen,
// or a window smaller than the frame) the largest factor that fits,
// min(out_width / frame_width, out_height / frame_height).
//
// 800 x 600 in 1280 x 1024, full screen: factor 1.6, 1280 x 960 at (0, 32),
// linear. In a 1700 x 1300 window: factor 2, 1600 x 1200 at (50, 50).
Viewport fit_viewport(int32_t frame_width, int32_t frame_height, int32_t out_width, int32_t out_height,
                      bool whole_multiples);

// An output position as a frame pixel: the inverse of the scaling, rounded
// down, limited to the frame (a position on a bar gives the nearest edge).
void viewport_to_frame(const Viewport& viewport, int32_t frame_width, int32_t frame_height, int32_t& x,
                       int32_t& y);

// The largest size of the frame's aspect that fits inside max_width x
// max_height, never larger than the frame itself: the size a window opens at.
void fit_inside(int32_t frame_width, int32_t frame_height, int32_t max_width, int32_t max_height,
                int32_t& width, int32_t& height);
// A desktop scale given as text (GDK_SCALE, QT_SCALE_FACTOR: "2", "1.5") as
// a whole number, rounded half up; 0 for no text or no number above 0.
int32_t whole_scale(const char* text);
// The largest whole factor from 1 up to `scale` at which the frame fits
// inside max_width x max_height; 1 when even the frame does not fit.
int32_t fitting_scale(int32_t scale, int32_t frame_width, int32_t frame_height, int32_t max_width,
                      int32_t max_height);
