// The window's pixels handed to a Wayland compositor in shared memory
// (wl_shm), on SDL's own wl_surface: SDL 2.26 has no plain window surface on
// Wayland and would draw one through OpenGL (a software rasteriser without a
// GPU). Two buffers, each sent with only its changed rectangles; a frame is
// sent once the compositor has shown the last one (its frame callback) and a
// buffer is free. The protocol objects live on a queue of their own, so SDL's
// dispatch never runs their handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle in buffer pixels; right and bottom are exclusive.
struct BufferRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// At most this many rectangles a buffer remembers as missing; past it the
// whole buffer is drawn again.
constexpr size_t WAYLAND_MISSING_RECTS = 16;

struct WaylandBuffer {
    void* buffer = nullptr;  // wl_buffer
    uint32_t* pixels = nullptr;
    bool busy = false;        // the compositor may still read it
    bool whole = true;        // must be drawn whole before it is sent
    std::vector<BufferRect> missing;  // changed since it was last drawn
};

struct WaylandBuffers {
    void* display = nullptr;  // SDL's wl_display and wl_surface
    void* surface = nullptr;
    void* queue = nullptr;    // wl_event_queue
    void* surface_wrapper = nullptr;  // the surface's proxy on the queue
    void* shm = nullptr;      // wl_shm
    void* frame = nullptr;    // wl_callback of the last frame sent, until it is done
    int32_t width = 0;
    int32_t height = 0;
    int memory = -1;          // the shared memory of both buffers
    void* mapped = nullptr;
    size_t mapped_bytes = 0;
    WaylandBuffer buffers[2];
    int last = -1;            // the buffer sent last
    uint64_t sent = 0;        // frames sent
};

// Binds wl_shm on `display` for `surface` (SDL's objects); false when the
// compositor offers none.
bool wayland_buffers_open(WaylandBuffers& b, void* display, void* surface);
void wayland_buffers_close(WaylandBuffers& b);
// Takes the compositor's news (frame done, buffers released) without
// waiting; true when a frame may be sent now.
bool wayland_buffers_ready(WaylandBuffers& b);
// The free buffer to draw the next frame into, both made anew at
// width x height when the size changed (then whole); nullptr when none is
// free or the memory cannot be had.
WaylandBuffer* wayland_buffers_next(WaylandBuffers& b, int32_t width, int32_t height);
// Sends `buffer` with `rects` changed (all of it when `whole`), asks for the
// frame callback, and notes it sent (wayland_buffers_note_sent).
void wayland_buffers_send(WaylandBuffers& b, WaylandBuffer& buffer, const BufferRect* rects, size_t count,
                          bool whole);

// The bookkeeping apart from the compositor, which the calls above make.
// Both buffers at width x height in `pixels` (room for two), each to be
// drawn whole, none sent yet.
void wayland_buffers_place(WaylandBuffers& b, uint32_t* pixels, int32_t width, int32_t height);
// The free buffer to draw next: the one not shown now, else the one shown
// once the compositor let it go; nullptr while both are busy.
WaylandBuffer* wayland_buffers_free(WaylandBuffers& b);
// `buffer` sent with `rects` changed (all of it when `whole`): it is busy
// and lacks nothing; the other lacks those rectangles too, or all of it
// past WAYLAND_MISSING_RECTS.
void wayland_buffers_note_sent(WaylandBuffers& b, WaylandBuffer& buffer, const BufferRect* rects, size_t count,
                               bool whole);
