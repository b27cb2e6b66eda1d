// What the Wayland compositor of the session offers, asked before SDL
// starts. For platform/ only.
#pragma once

#include <cstdint>

constexpr int32_t WAYLAND_NONE = 0;     // no compositor answers (WAYLAND_DISPLAY unset or dead)
constexpr int32_t WAYLAND_USABLE = 1;   // a compositor with a seat
constexpr int32_t WAYLAND_NO_SEAT = 2;  // a compositor without wl_seat, where SDL 2.26 crashes

int32_t wayland_compositor_state();
