/* A pointer and a keyboard for the tests under a wlroots compositor, through
 * its virtual pointer (zwlr_virtual_pointer_v1) and virtual keyboard
 * (zwp_virtual_keyboard_v1, with the default keymap of libxkbcommon). It
 * reads commands from standard input, one a line, and answers "ok" on
 * standard output once the compositor has taken each:
 *
 *   move X Y WIDTH HEIGHT   the pointer to X, Y of an output of WIDTH x HEIGHT
 *   click                   the left button pressed and released
 *   key CODE                the key of Linux key code CODE pressed and released
 *   down CODE, up CODE      that key pressed, or released, alone
 *
 * Both devices live until standard input ends, so that clients keep the
 * seat's pointer and one keymap between commands. Exit status 0 at the end
 * of input, 1 without a compositor or without the virtual devices, 2 for a
 * command it does not know. */
#define _GNU_SOURCE /* memfd_create */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#define LEFT_BUTTON 0x110 /* BTN_LEFT of linux/input-event-codes.h */
#define SHIFT_KEY 42      /* KEY_LEFTSHIFT */

struct globals {
    struct wl_seat* seat;
    struct zwlr_virtual_pointer_manager_v1* manager;
    struct zwp_virtual_keyboard_manager_v1* keyboards;
};

static void add_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
    struct globals* found = data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !found->seat)
        found->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        found->manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        found->keyboards = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

static void remove_global(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {add_global, remove_global};

/* The keyboard's keymap: libxkbcommon's default (evdev rules, "us"). */
static int send_keymap(struct zwp_virtual_keyboard_v1* keyboard) {
    struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, NULL, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
    int result = 1;
    if (text) {
        size_t size = strlen(text) + 1;
        int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == (ssize_t)size) {
            zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
            result = 0;
        }
        if (fd >= 0) close(fd);
        free(text);
    }
    if (keymap) xkb_keymap_unref(keymap);
    if (context) xkb_context_unref(context);
    return result;
}

static int run(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer,
               struct zwp_virtual_keyboard_v1* keyboard) {
    char line[128];
    uint32_t time = 1;
    while (fgets(line, sizeof line, stdin)) {
        unsigned x, y, width, height, code;
        if (sscanf(line, "move %u %u %u %u", &x, &y, &width, &height) == 4) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, time++, x, y, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (strncmp(line, "click", 5) == 0) {
            zwlr_virtual_pointer_v1_button(pointer, time++, LEFT_BUTTON, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, time++, LEFT_BUTTON, WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (sscanf(line, "key %u", &code) == 1) {
            zwp_virtual_keyboard_v1_key(keyboard, time++, code, WL_KEYBOARD_KEY_STATE_PRESSED);
            zwp_virtual_keyboard_v1_key(keyboard, time++, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        } else if (sscanf(line, "down %u", &code) == 1) {
            zwp_virtual_keyboard_v1_key(keyboard, time++, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        } else if (sscanf(line, "up %u", &code) == 1) {
            zwp_virtual_keyboard_v1_key(keyboard, time++, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        } else {
            fprintf(stderr, "wayland_input: unknown command %s", line);
            return 2;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        printf("ok\n");
        fflush(stdout);
    }
    return 0;
}

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wayland_input: no compositor\n");
        return 1;
    }
    struct globals found = {NULL, NULL, NULL};
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &found);
    wl_display_roundtrip(display);
    if (!found.manager || !found.keyboards || !found.seat) {
        fprintf(stderr, "wayland_input: the compositor has no seat, virtual pointer or virtual keyboard\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(found.manager, found.seat);
    struct zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(found.keyboards, found.seat);
    if (send_keymap(keyboard) != 0) {
        fprintf(stderr, "wayland_input: no keymap\n");
        return 1;
    }
    /* A first key makes this keyboard the seat's own, with its keymap, before
     * the test starts any client: a client that gets a new keymap together
     * with a key drops that key. */
    zwp_virtual_keyboard_v1_key(keyboard, 0, SHIFT_KEY, WL_KEYBOARD_KEY_STATE_PRESSED);
    zwp_virtual_keyboard_v1_key(keyboard, 0, SHIFT_KEY, WL_KEYBOARD_KEY_STATE_RELEASED);
    wl_display_roundtrip(display);
    int result = run(display, pointer, keyboard);
    zwp_virtual_keyboard_v1_destroy(keyboard);
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return result;
}
