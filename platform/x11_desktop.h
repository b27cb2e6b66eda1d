// What the X11 desktop says beside SDL: keys down on the keyboard and the
// desktop's scale. For platform/ only.
#pragma once

#include <cstdint>
#include <vector>

// The reader's key codes (KEY_* of platform/window.h) of the keys down on the
// keyboard of the X display of `sdl_window` (an SDL_Window); empty for a
// window on another video driver.
std::vector<uint32_t> x11_keys_down(void* sdl_window);

// The key code of the key an X11 KeyRelease event lets go, from SDL's
// window-system message (an SDL_SysWMmsg); KEY_NONE for any other message.
// SDL itself drops the release of a key it never saw go down.
uint32_t x11_released_key(const void* syswm_message);

// The desktop's scale as the X resources give it: Xft.dpi / 96, rounded to a
// whole number, 0 when the display names none (or cannot be opened).
int32_t x11_resource_scale();
