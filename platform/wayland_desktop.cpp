// The Wayland compositor asked directly, before SDL starts, what SDL 2.26
// needs and does not check for itself.
#include "platform/wayland_desktop.h"

#include <wayland-client.h>

#include <cstring>

namespace {

void note_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void forget_global(void*, wl_registry*, uint32_t) {}

const wl_registry_listener GLOBALS = {note_global, forget_global};

}  // namespace

// Opens a connection of its own and closes it again before returning, so nothing is shared with
// SDL's later one.
int32_t wayland_compositor_state() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return WAYLAND_NONE;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    int32_t state = WAYLAND_NONE;
    if (registry) {
        wl_registry_add_listener(registry, &GLOBALS, &seat);
        // The round trip returns once the globals have been announced, so `seat` is settled by
        // then. If it fails, the state stays WAYLAND_NONE, as if no compositor had answered.
        if (wl_display_roundtrip(display) >= 0) state = seat ? WAYLAND_USABLE : WAYLAND_NO_SEAT;
        wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);
    return state;
}
