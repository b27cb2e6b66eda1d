// Shared-memory buffers for SDL's wl_surface, on a private event queue.
#include "platform/wayland_buffers.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <climits>
#include <cstring>

namespace {

wl_display* display_of(const WaylandBuffers& b) { return static_cast<wl_display*>(b.display); }
wl_event_queue* queue_of(const WaylandBuffers& b) { return static_cast<wl_event_queue*>(b.queue); }

// Keeps the first wl_shm announced and ignores later ones. The proxy inherits the registry's
// queue, and so do the pools and buffers made from it, which is how their events reach this queue.
void note_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto& b = *static_cast<WaylandBuffers*>(data);
    if (b.shm == nullptr && std::strcmp(interface, "wl_shm") == 0)
        b.shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
}

// Has to exist although it does nothing: libwayland aborts when an event arrives for a null
// handler.
void forget_global(void*, wl_registry*, uint32_t) {}

const wl_registry_listener GLOBALS = {note_global, forget_global};

// The data pointer is the address of an element of WaylandBuffers::buffers, so the struct must
// stay where it is while its buffers exist.
void released(void* data, wl_buffer*) { static_cast<WaylandBuffer*>(data)->busy = false; }

const wl_buffer_listener RELEASE = {released};

// A callback fires once and is destroyed here. Clearing `frame` is what lets wayland_buffers_ready
// return true again.
void frame_done(void* data, wl_callback* callback, uint32_t) {
    auto& b = *static_cast<WaylandBuffers*>(data);
    wl_callback_destroy(callback);
    if (b.frame == callback) b.frame = nullptr;
}

const wl_callback_listener FRAME = {frame_done};

// Works from any half-built state, since each handle is checked first, so make_buffers can call it
// after a failed step. The zeroed size never equals a requested one, which makes the next
// wayland_buffers_next try again. The queue, wl_shm and a pending frame callback are kept.
void drop_buffers(WaylandBuffers& b) {
    for (WaylandBuffer& buffer : b.buffers) {
        if (buffer.buffer) wl_buffer_destroy(static_cast<wl_buffer*>(buffer.buffer));
        buffer = WaylandBuffer{};
    }
    if (b.mapped) munmap(b.mapped, b.mapped_bytes);
    if (b.memory >= 0) close(b.memory);
    b.mapped = nullptr;
    b.mapped_bytes = 0;
    b.memory = -1;
    b.width = b.height = 0;
    b.last = -1;
}

// Two buffers of width x height in one shared memory file.
bool make_buffers(WaylandBuffers& b, int32_t width, int32_t height) {
    drop_buffers(b);
    // Four bytes a pixel: 800 x 600 has a stride of 3200, 1920000 bytes for one buffer and 3840000
    // for both.
    size_t stride = size_t(width) * 4, one = stride * size_t(height), bytes = one * 2;
    // The protocol carries pool sizes and offsets as signed 32-bit numbers, so a larger total
    // could not be passed on.
    if (bytes > size_t(INT32_MAX)) return false;
    b.memory = memfd_create("zinbrel-window", MFD_CLOEXEC);
    if (b.memory < 0) return false;
    if (ftruncate(b.memory, off_t(bytes)) != 0) {
        drop_buffers(b);
        return false;
    }
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, b.memory, 0);
    if (mapped == MAP_FAILED) {
        drop_buffers(b);
        return false;
    }
    b.mapped = mapped;
    b.mapped_bytes = bytes;
    wayland_buffers_place(b, static_cast<uint32_t*>(mapped), width, height);
    wl_shm_pool* pool = wl_shm_create_pool(static_cast<wl_shm*>(b.shm), b.memory, int32_t(bytes));
    for (int i = 0; i < 2; ++i) {
        WaylandBuffer& buffer = b.buffers[i];
        // Buffer 0 starts at byte 0 and buffer 1 at byte `one`, matching the pixel pointers that
        // wayland_buffers_place has set.
        wl_buffer* made = wl_shm_pool_create_buffer(pool, int32_t(one) * i, width, height, int32_t(stride),
                                                    WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(made, &RELEASE, &buffer);
        buffer.buffer = made;
    }
    // The pool is needed only to create the buffers; the compositor keeps the memory mapped until
    // they are destroyed too.
    wl_shm_pool_destroy(pool);
    return true;
}

// Reads what the compositor sent, if SDL has not yet, and runs the queue's
// handlers; never waits.
void take_news(WaylandBuffers& b) {
    wl_display* display = display_of(b);
    wl_event_queue* queue = queue_of(b);
    while (wl_display_prepare_read_queue(display, queue) != 0) wl_display_dispatch_queue_pending(display, queue);
    wl_display_flush(display);
    pollfd readable{wl_display_get_fd(display), POLLIN, 0};
    // A successful prepare must be followed by exactly one read or cancel; otherwise other threads
    // reading this display would wait for good. Reading only sorts events into their queues, so
    // the dispatch below is still needed to run the handlers.
    if (poll(&readable, 1, 0) > 0) wl_display_read_events(display);
    else wl_display_cancel_read(display);
    wl_display_dispatch_queue_pending(display, queue);
}

void note_missing(WaylandBuffer& buffer, const BufferRect* rects, size_t count, bool whole) {
    // With 15 rectangles held and 2 more coming, 17 exceeds 16 and the list gives way to a whole
    // redraw. While `whole` is set no list is kept, as it would add nothing.
    if (whole || buffer.missing.size() + count > WAYLAND_MISSING_RECTS) {
        buffer.whole = true;
        buffer.missing.clear();
        return;
    }
    if (!buffer.whole) buffer.missing.insert(buffer.missing.end(), rects, rects + count);
}

}  // namespace

// The address of `b` becomes listener data here and in wayland_buffers_send, so `b` must not be
// moved or copied elsewhere until it is closed.
bool wayland_buffers_open(WaylandBuffers& b, void* display, void* surface) {
    b = WaylandBuffers{};
    auto* d = static_cast<wl_display*>(display);
    wl_event_queue* queue = wl_display_create_queue(d);
    if (!queue) return false;
    b.display = display;
    b.surface = surface;
    b.queue = queue;
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(d));
    if (wrapper) {
        // Objects created through a proxy inherit its queue. Setting the queue on a wrapper leaves
        // SDL's own display proxy on its queue.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
        wl_registry* registry = wl_display_get_registry(wrapper);
        wl_registry_add_listener(registry, &GLOBALS, &b);
        // Blocks until the compositor has announced its globals, so note_global has run and
        // `b.shm` is final when this returns.
        wl_display_roundtrip_queue(d, queue);
        wl_registry_destroy(registry);
        wl_proxy_wrapper_destroy(wrapper);
    }
    auto* surface_wrapper = static_cast<wl_proxy*>(wl_proxy_create_wrapper(surface));
    if (b.shm == nullptr || surface_wrapper == nullptr) {
        // Not yet stored in `b`, so the close below would not release it.
        if (surface_wrapper) wl_proxy_wrapper_destroy(surface_wrapper);
        wayland_buffers_close(b);
        return false;
    }
    wl_proxy_set_queue(surface_wrapper, queue);
    b.surface_wrapper = surface_wrapper;
    return true;
}

// The proxies go before the queue they are attached to. The final reset clears `queue`, so a
// second call returns at once.
void wayland_buffers_close(WaylandBuffers& b) {
    if (b.queue == nullptr) return;
    drop_buffers(b);
    if (b.frame) wl_callback_destroy(static_cast<wl_callback*>(b.frame));
    if (b.shm) wl_proxy_destroy(static_cast<wl_proxy*>(b.shm));
    if (b.surface_wrapper) wl_proxy_wrapper_destroy(b.surface_wrapper);
    wl_display_flush(display_of(b));
    wl_event_queue_destroy(queue_of(b));
    b = WaylandBuffers{};
}

bool wayland_buffers_ready(WaylandBuffers& b) {
    if (b.queue == nullptr) return false;
    take_news(b);
    return b.frame == nullptr;
}

WaylandBuffer* wayland_buffers_next(WaylandBuffers& b, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    if ((width != b.width || height != b.height) && !make_buffers(b, width, height)) return nullptr;
    return wayland_buffers_free(b);
}

void wayland_buffers_send(WaylandBuffers& b, WaylandBuffer& buffer, const BufferRect* rects, size_t count,
                          bool whole) {
    // Going through the wrapper puts the frame callback on the private queue. Attach, damage and
    // the frame request are only pending state until the commit applies them together, so the
    // commit has to come last.
    auto* surface = static_cast<wl_surface*>(b.surface_wrapper);
    wl_surface_attach(surface, static_cast<wl_buffer*>(buffer.buffer), 0, 0);
    // Buffer coordinates need version 4; before it, all of the surface.
    bool by_buffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >= 4;
    if (whole || !by_buffer) {
        if (by_buffer) wl_surface_damage_buffer(surface, 0, 0, INT32_MAX, INT32_MAX);
        else wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
    } else {
        for (size_t i = 0; i < count; ++i)
            wl_surface_damage_buffer(surface, rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                                     rects[i].bottom - rects[i].top);
    }
    // Sending before the last callback came gives that callback up, so that one at most is
    // outstanding.
    if (b.frame) wl_callback_destroy(static_cast<wl_callback*>(b.frame));
    wl_callback* frame = wl_surface_frame(surface);
    wl_callback_add_listener(frame, &FRAME, &b);
    b.frame = frame;
    wl_surface_commit(surface);
    wl_display_flush(display_of(b));
    wayland_buffers_note_sent(b, buffer, rects, count, whole);
}

void wayland_buffers_place(WaylandBuffers& b, uint32_t* pixels, int32_t width, int32_t height) {
    // Counted in pixels, not bytes as in make_buffers: at 800 x 600 the second buffer starts
    // 480000 pixels in, which is byte 1920000.
    size_t one = size_t(width) * size_t(height);
    for (int i = 0; i < 2; ++i) {
        WaylandBuffer& buffer = b.buffers[i];
        buffer.pixels = pixels + one * size_t(i);
        buffer.busy = false;
        buffer.whole = true;
        buffer.missing.clear();
    }
    b.width = width;
    b.height = height;
    b.last = -1;
}

WaylandBuffer* wayland_buffers_free(WaylandBuffers& b) {
    // The one not shown now first; the one shown when the compositor let
    // it go, as it lacks nothing.
    for (int i = 0; i < 2; ++i)
        if (i != b.last && !b.buffers[i].busy) return &b.buffers[i];
    if (b.last >= 0 && !b.buffers[b.last].busy) return &b.buffers[b.last];
    return nullptr;
}

// `buffer` must be an element of `b.buffers`, as its index comes from pointer subtraction. `rects`
// must not point into its `missing` list, which is cleared before they are read.
void wayland_buffers_note_sent(WaylandBuffers& b, WaylandBuffer& buffer, const BufferRect* rects, size_t count,
                               bool whole) {
    buffer.busy = true;
    buffer.whole = false;
    buffer.missing.clear();
    for (WaylandBuffer& other : b.buffers)
        if (&other != &buffer) note_missing(other, rects, count, whole);
    b.last = int(&buffer - b.buffers);
    ++b.sent;
}
