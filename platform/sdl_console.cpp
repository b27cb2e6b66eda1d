// The frame-buffer console over SDL2: the window surface with changed
// rectangles, or a renderer and a streaming texture.
//
// Contents
//   2. Choosing the path and opening
//   4. Scaling into the window surface
//   5. Presenting, paced by the display refresh
// (1, the surface, and 3, the copies into the console's own frame, are in
// platform/console_frame.cpp, which the browser's console shares.)
#include "platform/console.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

#include "platform/memory.h"
#include "platform/wayland_buffers.h"
#include "platform/window.h"

// ---------------------------------------------------------------------------
// 2. Choosing the path and opening
// ---------------------------------------------------------------------------

void console_create(Console& console) { console = Console{}; }

namespace {

// SDL marks the window surface stale when the window's size changes and
// frees it at the next SDL_GetWindowSurface; the event is sent as it is
// marked, so a frame held there can still be moved out first.
int watch_resizes(void* data, SDL_Event* event) {
    Console& c = *static_cast<Console*>(data);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED && c.window &&
        event->window.windowID == SDL_GetWindowID(static_cast<SDL_Window*>(c.window)))
        c.window_surface_stale = true;
    return 1;
}

}  // namespace

// The Wayland buffers' protocol objects go with the window's display: when
// the window is gone they are left to it.
void close_wayland(Console& console) {
    auto* buffers = static_cast<WaylandBuffers*>(console.wayland);
    if (buffers == nullptr) return;
    if (SDL_GetWindowFromID(console.window_id) != nullptr) wayland_buffers_close(*buffers);
    delete buffers;
    console.wayland = nullptr;
}

namespace {

// console_destroy's part for an opened console.
void close_opened(Console& console) {
    close_wayland(console);
    if (console.path == CONSOLE_PATH_WINDOW_SURFACE) SDL_DelEventWatch(watch_resizes, &console);
    if (console.texture) SDL_DestroyTexture(static_cast<SDL_Texture*>(console.texture));
    if (console.renderer) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(console.renderer));
}

}  // namespace

void console_option(Console& console, const std::string& option) {
    if (option == "fullscreen output") console.fullscreen_output = true;
    if (option == "windowed output") console.fullscreen_output = false;
}

namespace {

// Whether the X server draws OpenGL on a GPU: it then offers direct
// rendering (the DRI3 or DRI2 extension, or NVIDIA's own). A server without
// them (Xvfb, a remote display) leaves OpenGL to a software rasteriser, where
// a renderer's present costs several milliseconds of CPU. Asking the server
// loads no OpenGL library, which would stay resident.
bool x11_direct_rendering(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    const char* extensions[] = {"DRI3", "DRI2", "NV-GLX"};
    for (const char* name : extensions) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(info.info.x11.display, name, &opcode, &event, &error)) return true;
    }
    return false;
}

// SDL_FRAMEBUFFER_ACCELERATION set by the user decides ("0": the window
// surface). Otherwise X11 gets the window surface unless OpenGL runs in
// hardware; SDL's dummy and offscreen drivers have only the surface; Wayland
// gets shared-memory buffers of the console's own (SDL would draw a window
// surface through OpenGL); other drivers (KMS) draw a window surface through
// a renderer anyway.
int32_t choose_path(SDL_Window* window) {
    const char* asked = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (asked != nullptr && asked[0] != '\0')
        return std::strcmp(asked, "0") == 0 ? CONSOLE_PATH_WINDOW_SURFACE : CONSOLE_PATH_RENDERER;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return CONSOLE_PATH_NONE;
    if (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)
        return CONSOLE_PATH_WINDOW_SURFACE;
    if (std::strcmp(driver, "x11") == 0)
        return x11_direct_rendering(window) ? CONSOLE_PATH_RENDERER : CONSOLE_PATH_WINDOW_SURFACE;
    if (std::strcmp(driver, "wayland") == 0) return CONSOLE_PATH_WAYLAND_BUFFERS;
    return CONSOLE_PATH_RENDERER;
}

bool open_wayland(Console& console, SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    auto* buffers = new WaylandBuffers;
    if (!wayland_buffers_open(*buffers, info.info.wl.display, info.info.wl.surface)) {
        delete buffers;
        return false;
    }
    console.wayland = buffers;
    return true;
}

bool open_renderer(Console& console, SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return false;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             console.width, console.height);
    if (!texture) {
        SDL_DestroyRenderer(renderer);
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    console.renderer = renderer;
    console.texture = texture;
    return true;
}

bool open_window_surface(SDL_Window* window) {
    // Without this SDL draws a window surface on X11 through an OpenGL
    // texture, which is what this path avoids.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    // The first present writes it whole: its pages are made present at once.
    prefault_for_writing(surface->pixels, size_t(surface->pitch) * size_t(surface->h));
    return true;
}

double refresh_interval(SDL_Window* window) {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 1.0 / 60.0;
    return 1.0 / double(mode.refresh_rate);
}

}  // namespace

bool console_open(Console& console, WindowHost& host, int32_t width, int32_t height,
                  const PixelFormat& format, int32_t) {
    SDL_Window* window = static_cast<SDL_Window*>(host.window);
    if (!window || width <= 0 || height <= 0) return false;
    console.close_opened = close_opened;
    console.width = width;
    console.height = height;
    console.sixteen_bit = format.bits == 16;
    console.path = choose_path(window);
    console.window_id = SDL_GetWindowID(window);
    bool opened = false;
    if (console.path == CONSOLE_PATH_WAYLAND_BUFFERS) {
        opened = open_wayland(console, window);
        if (!opened) console.path = CONSOLE_PATH_RENDERER;
    }
    if (!opened && console.path == CONSOLE_PATH_RENDERER) opened = open_renderer(console, window);
    if (!opened) {
        console.path = CONSOLE_PATH_WINDOW_SURFACE;
        opened = open_window_surface(window);
    }
    if (!opened) {
        console.path = CONSOLE_PATH_NONE;
        return false;
    }
    console.window = window;
    console.host = &host;
    if (console.path == CONSOLE_PATH_WINDOW_SURFACE) {
        SDL_DelEventWatch(watch_resizes, &console);
        SDL_AddEventWatch(watch_resizes, &console);
    }
    console.frame_interval = refresh_interval(window);
    console.repaint = true;
    return true;
}

// ---------------------------------------------------------------------------
// 4. Scaling into the window surface
// ---------------------------------------------------------------------------

namespace {

// Output pixel d of a viewport `size` wide samples the frame (`frame` wide)
// at s = (d + 0.5) * frame / size - 0.5, the centres of both aligned. 800
// shown 1280 wide: output 3 samples 1.6875, so 31% of frame column 1 and 69%
// of column 2 (weight 176 of 256). Nearest: column d * frame / size.
void build_axis(ScaleAxis& axis, int32_t frame, int32_t size, bool nearest) {
    axis.first.resize(size_t(size));
    axis.second.resize(size_t(size));
    axis.weight.resize(size_t(size));
    for (int32_t d = 0; d < size; ++d) {
        if (nearest) {
            int32_t i = int32_t(int64_t(d) * frame / size);
            axis.first[size_t(d)] = axis.second[size_t(d)] = i;
            axis.weight[size_t(d)] = 0;
            continue;
        }
        double s = (double(d) + 0.5) * double(frame) / double(size) - 0.5;
        if (s < 0.0) s = 0.0;
        int32_t i = int32_t(s);
        if (i > frame - 1) i = frame - 1;
        uint32_t w = uint32_t((s - double(i)) * 256.0 + 0.5);
        int32_t next = i + 1 < frame ? i + 1 : i;
        if (w >= 256) {
            i = next;
            w = 0;
        }
        axis.first[size_t(d)] = i;
        axis.second[size_t(d)] = w == 0 ? i : next;
        axis.weight[size_t(d)] = w;
    }
}

// The output range [out_first, out_last) whose samples touch frame pixels
// [first, last) on one axis; empty when none does.
void touched_range(const ScaleAxis& axis, int32_t first, int32_t last, int32_t& out_first, int32_t& out_last) {
    int32_t size = int32_t(axis.first.size());
    out_first = size;
    out_last = 0;
    for (int32_t d = 0; d < size; ++d) {
        int32_t a = axis.first[size_t(d)], b = axis.second[size_t(d)];
        bool touches = (a >= first && a < last) || (b >= first && b < last);
        if (!touches) continue;
        if (d < out_first) out_first = d;
        out_last = d + 1;
    }
}

// (a * (256 - w) + b * w) / 256 for each of red, green and blue, red and blue
// side by side in one multiply.
inline Pixel blend(Pixel a, Pixel b, uint32_t w) {
    uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    uint32_t g = (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
    return rb | g;
}

// Frame row y as the console shows it: the surface's own row, whose top
// byte the scaling drops, or on a 16-bit console the row through 5-6-5.
const Pixel* shown_row(Console& c, int32_t y) {
    const Pixel* row = surface_pixels(*c.source) + size_t(y) * size_t(c.source->width);
    if (!c.sixteen_bit) return row;
    c.converted.resize(size_t(c.width));
    console_row(c, row, c.converted.data(), c.width);
    return c.converted.data();
}

// One frame row scaled horizontally for output columns [x0, x1).
void scale_row(const Console& c, const Pixel* row, int32_t x0, int32_t x1, Pixel* out) {
    const ScaleAxis& axis = c.columns;
    for (int32_t d = x0; d < x1; ++d) {
        uint32_t w = axis.weight[size_t(d)];
        Pixel a = row[axis.first[size_t(d)]];
        out[d - x0] = w == 0 ? a & 0x00FFFFFFu : blend(a, row[axis.second[size_t(d)]], w);
    }
}

// Output rows [y0, y1), columns [x0, x1), viewport coordinates, into 32-bit
// rows of `pitch` pixels at `out`. Nearest sampling copies; linear sampling
// blends two horizontally scaled frame rows.
void scale_nearest(Console& c, int32_t x0, int32_t x1, int32_t y0, int32_t y1, Pixel* out, size_t pitch) {
    for (int32_t d = y0; d < y1; ++d)
        scale_row(c, shown_row(c, c.rows.first[size_t(d)]), x0, x1, out + size_t(d - y0) * pitch);
}

// The viewport shows the frame 1:1: rows straight from the surface.
void copy_unscaled(const Console& c, int32_t x0, int32_t x1, int32_t y0, int32_t y1, Pixel* out, size_t pitch) {
    for (int32_t y = y0; y < y1; ++y) {
        const Pixel* row = surface_pixels(*c.source) + size_t(y) * size_t(c.source->width) + size_t(x0);
        console_row(c, row, out + size_t(y - y0) * pitch, x1 - x0);
    }
}

bool unscaled(const Console& c) { return c.viewport.width == c.width && c.viewport.height == c.height; }

void scale_rect(Console& c, int32_t x0, int32_t x1, int32_t y0, int32_t y1, Pixel* out, size_t pitch);

void scale_linear(Console& c, int32_t x0, int32_t x1, int32_t y0, int32_t y1, Pixel* out, size_t pitch) {
    size_t count = size_t(x1 - x0);
    c.scratch.resize(count * 2);
    Pixel* upper = c.scratch.data();
    Pixel* lower = upper + count;
    int32_t upper_row = -1, lower_row = -1;
    for (int32_t d = y0; d < y1; ++d) {
        int32_t a = c.rows.first[size_t(d)], b = c.rows.second[size_t(d)];
        uint32_t w = c.rows.weight[size_t(d)];
        if (a == lower_row) {  // moving down: the lower row becomes the upper one
            Pixel* t = upper;
            upper = lower;
            lower = t;
            upper_row = a;
            lower_row = -1;
        }
        if (a != upper_row) scale_row(c, shown_row(c, a), x0, x1, upper);
        upper_row = a;
        Pixel* target = out + size_t(d - y0) * pitch;
        if (w == 0) {
            std::memcpy(target, upper, count * sizeof(Pixel));
            continue;
        }
        if (b != lower_row) scale_row(c, shown_row(c, b), x0, x1, lower);
        lower_row = b;
        for (size_t i = 0; i < count; ++i) target[i] = blend(upper[i], lower[i], w);
    }
}

void scale_rect(Console& c, int32_t x0, int32_t x1, int32_t y0, int32_t y1, Pixel* out, size_t pitch) {
    if (unscaled(c)) copy_unscaled(c, x0, x1, y0, y1, out, pitch);
    else if (c.viewport.nearest) scale_nearest(c, x0, x1, y0, y1, out, pitch);
    else scale_linear(c, x0, x1, y0, y1, out, pitch);
}

bool is_xrgb(Uint32 format) { return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888; }

// Draws output rectangle `r` (viewport coordinates) into the window surface,
// converting when the surface is not 32-bit XRGB.
void draw_scaled(Console& c, SDL_Surface* target, const SDL_Rect& r) {
    Viewport& v = c.viewport;
    uint8_t* base = static_cast<uint8_t*>(target->pixels) + size_t(v.y + r.y) * size_t(target->pitch);
    if (is_xrgb(target->format->format)) {
        Pixel* out = reinterpret_cast<Pixel*>(base) + (v.x + r.x);
        size_t pitch = size_t(target->pitch) / sizeof(Pixel);
        scale_rect(c, r.x, r.x + r.w, r.y, r.y + r.h, out, pitch);
        return;
    }
    std::vector<Pixel> rows(size_t(r.w) * size_t(r.h));
    scale_rect(c, r.x, r.x + r.w, r.y, r.y + r.h, rows.data(), size_t(r.w));
    uint8_t* out = base + size_t(v.x + r.x) * target->format->BytesPerPixel;
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, rows.data(), r.w * int(sizeof(Pixel)),
                      target->format->format, out, target->pitch);
}

bool same_viewport(const Viewport& a, const Viewport& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.nearest == b.nearest;
}

// Takes a new output size or viewport: the whole output is drawn again.
void follow_output(Console& c, int32_t out_width, int32_t out_height) {
    bool full_screen = c.host != nullptr && c.host->full_screen();
    Viewport v = fit_viewport(c.width, c.height, out_width, out_height, !full_screen);
    if (out_width == c.output_width && out_height == c.output_height && same_viewport(v, c.viewport)) return;
    c.viewport = v;
    c.output_width = out_width;
    c.output_height = out_height;
    build_axis(c.columns, c.width, v.width, v.nearest);
    build_axis(c.rows, c.height, v.height, v.nearest);
    c.repaint = true;
}

// The output rectangle (viewport coordinates) that frame area `a` reaches.
SDL_Rect output_rect(const Console& c, const Area& a) {
    int32_t x0, x1, y0, y1;
    touched_range(c.columns, a.left, a.right, x0, x1);
    touched_range(c.rows, a.top, a.bottom, y0, y1);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// The frame held in the window surface: the window shows it 1:1 from a
// buffer of exactly its rows in 32-bit XRGB, which SDL lets be written
// without a lock.
bool can_hold(const Console& c, const SDL_Surface* target) {
    return !c.sixteen_bit && target->format->format == SDL_PIXELFORMAT_RGB888 && target->w == c.width &&
           target->h == c.height && size_t(target->pitch) == size_t(c.width) * sizeof(Pixel) && !SDL_MUSTLOCK(target);
}

// The held frame back into its surface's own memory, read from the window
// surface while SDL still has it.
void release_frame(Console& c) {
    Surface& s = *c.holder;
    s.pixels.assign(s.held, s.held + size_t(s.width) * size_t(s.height));
    s.held = nullptr;
}

// The frame moved into the window surface, its own memory freed; the whole
// window is shown once.
void hold_frame(Console& c, SDL_Surface* target) {
    Surface& s = *c.holder;
    size_t count = size_t(s.width) * size_t(s.height);
    if (s.pixels.size() != count || s.width != c.width || s.height != c.height) return;
    Pixel* pixels = static_cast<Pixel*>(target->pixels);
    std::memcpy(pixels, s.pixels.data(), count * sizeof(Pixel));
    s.pixels.clear();
    s.pixels.shrink_to_fit();
    s.held = pixels;
    c.repaint = true;
}

// Before SDL_GetWindowSurface: the frame leaves a window surface SDL is about
// to replace, or one another surface is about to be drawn into.
void leave_window_surface(Console& c) {
    if (c.holder == nullptr || c.holder->held == nullptr) return;
    SDL_Window* window = static_cast<SDL_Window*>(c.window);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    if (c.window_surface_stale || w != c.width || h != c.height || c.source != c.holder) release_frame(c);
}

// The pending areas as output rectangles (viewport coordinates).
int pending_rects(const Console& c, SDL_Rect rects[CONSOLE_PENDING_AREAS]) {
    int count = 0;
    if (!c.source) return 0;
    for (const Area& a : c.pending_areas) {
        SDL_Rect r = unscaled(c) ? SDL_Rect{a.left, a.top, a.right - a.left, a.bottom - a.top} : output_rect(c, a);
        if (r.w > 0 && r.h > 0 && count < int(CONSOLE_PENDING_AREAS)) rects[count++] = r;
    }
    return count;
}

// The areas to send, output coordinates; drawn into the window surface
// unless the frame is held there.
int present_rects(Console& c, SDL_Surface* target, SDL_Rect rects[CONSOLE_PENDING_AREAS]) {
    bool held = c.holder != nullptr && c.holder->held != nullptr && c.source == c.holder;
    int count = 0;
    if (c.repaint) {
        if (!held) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        if (c.source) rects[count++] = SDL_Rect{0, 0, c.viewport.width, c.viewport.height};
    } else {
        count = pending_rects(c, rects);
    }
    if (!held)
        for (int i = 0; i < count; ++i) draw_scaled(c, target, rects[i]);
    return count;
}

void present_window_surface(Console& c) {
    SDL_Window* window = static_cast<SDL_Window*>(c.window);
    leave_window_surface(c);
    SDL_Surface* target = SDL_GetWindowSurface(window);
    c.window_surface_stale = false;
    if (!target) return;
    follow_output(c, target->w, target->h);
    if (c.viewport.width <= 0 || c.viewport.height <= 0) return;
    if (c.holder && !c.holder->held && c.source == c.holder && can_hold(c, target)) hold_frame(c, target);
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    SDL_Rect rects[CONSOLE_PENDING_AREAS];
    int count = present_rects(c, target, rects);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    c.shown_areas.clear();
    if (c.repaint) {
        SDL_UpdateWindowSurface(window);
        c.shown_areas.push_back(Area{0, 0, target->w, target->h});
        return;
    }
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
        rects[i].x += c.viewport.x;
        rects[i].y += c.viewport.y;
        c.shown_areas.push_back(Area{rects[i].x, rects[i].y, rects[i].x + rects[i].w, rects[i].y + rects[i].h});
    }
    SDL_UpdateWindowSurfaceRects(window, rects, count);
}

}  // namespace

// ---------------------------------------------------------------------------
// 5. Presenting
// ---------------------------------------------------------------------------

namespace {

void present_renderer(Console& c) {
    SDL_Renderer* renderer = static_cast<SDL_Renderer*>(c.renderer);
    SDL_Texture* texture = static_cast<SDL_Texture*>(c.texture);
    int out_width = 0, out_height = 0;
    if (SDL_GetRendererOutputSize(renderer, &out_width, &out_height) != 0) return;
    follow_output(c, out_width, out_height);
    SDL_Rect upload{0, 0, c.width, c.height};
    if (!c.repaint && c.has_pending)
        upload = SDL_Rect{c.pending.left, c.pending.top, c.pending.right - c.pending.left,
                          c.pending.bottom - c.pending.top};
    if ((c.repaint || c.has_pending) && c.source) {
        c.scratch.resize(size_t(upload.w) * size_t(upload.h));
        copy_unscaled(c, upload.x, upload.x + upload.w, upload.y, upload.y + upload.h, c.scratch.data(),
                      size_t(upload.w));
        SDL_UpdateTexture(texture, &upload, c.scratch.data(), upload.w * int(sizeof(Pixel)));
    }
    SDL_SetTextureScaleMode(texture, c.viewport.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Rect target{c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height};
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
}

// Draws into a Wayland buffer what it lacks: all of it when it is new or
// lacks too much, else the rectangles of the frames sent since it was last
// drawn (buffer pixels, the viewport unchanged since) and this frame's.
void draw_into_buffer(Console& c, SDL_Surface* target, const WaylandBuffer& buffer, const SDL_Rect* changed,
                      int count) {
    if (c.repaint || buffer.whole) {
        bool repaint = c.repaint;
        c.repaint = true;
        SDL_Rect all[CONSOLE_PENDING_AREAS];
        present_rects(c, target, all);
        c.repaint = repaint;
        return;
    }
    for (const BufferRect& m : buffer.missing)
        draw_scaled(c, target, SDL_Rect{m.left - c.viewport.x, m.top - c.viewport.y, m.right - m.left, m.bottom - m.top});
    for (int i = 0; i < count; ++i) draw_scaled(c, target, changed[i]);
}

// Draws the frame's changes into a free buffer and sends it with them
// damaged, once the compositor has shown the last frame; false while it
// may not be sent.
bool present_wayland(Console& c) {
    auto& buffers = *static_cast<WaylandBuffers*>(c.wayland);
    if (!wayland_buffers_ready(buffers)) return false;
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(static_cast<SDL_Window*>(c.window), &width, &height);
    WaylandBuffer* buffer = wayland_buffers_next(buffers, width, height);
    if (buffer == nullptr) return false;
    ConsoleBufferFrame frame;
    if (!console_draw_buffer(c, *buffer, width, height, frame)) return false;
    if (frame.whole || frame.count > 0)
        wayland_buffers_send(buffers, *buffer, frame.rects, size_t(frame.count), frame.whole);
    return true;
}

void present(Console& c) {
    if (c.path == CONSOLE_PATH_WAYLAND_BUFFERS) {
        // Not before the compositor has shown the last frame: asked again
        // after a refresh.
        if (!present_wayland(c)) {
            c.retry_at = clock_now() + c.frame_interval;
            return;
        }
    } else if (c.path == CONSOLE_PATH_RENDERER) {
        present_renderer(c);
    } else {
        present_window_surface(c);
    }
    console_take_pending(c);
    c.repaint = false;
    c.last_present = clock_now();
    ++c.presents;
}

}  // namespace

bool console_draw_buffer(Console& c, const WaylandBuffer& buffer, int32_t width, int32_t height,
                         ConsoleBufferFrame& frame) {
    follow_output(c, width, height);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(buffer.pixels, width, height, 32, width * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (target == nullptr) return false;
    bool drawable = c.viewport.width > 0 && c.viewport.height > 0;
    SDL_Rect changed[CONSOLE_PENDING_AREAS];
    int count = c.repaint || !drawable ? 0 : pending_rects(c, changed);
    if (drawable) draw_into_buffer(c, target, buffer, changed, count);
    SDL_FreeSurface(target);
    c.shown_areas.clear();
    for (int i = 0; i < count; ++i) {
        int32_t x = changed[i].x + c.viewport.x, y = changed[i].y + c.viewport.y;
        frame.rects[i] = BufferRect{x, y, x + changed[i].w, y + changed[i].h};
        c.shown_areas.push_back(Area{x, y, x + changed[i].w, y + changed[i].h});
    }
    frame.count = count;
    frame.whole = c.repaint;
    if (c.repaint) c.shown_areas.assign(1, Area{0, 0, width, height});
    console_take_pending(c);
    c.repaint = false;
    return true;
}

double console_due_time(const Console& console) {
    if (console.path == CONSOLE_PATH_NONE) return CLOCK_NEVER;
    if (!console.has_pending && !console.repaint) return CLOCK_NEVER;
    return std::max(console.last_present + console.frame_interval, console.retry_at);
}

void console_update(Console& console) {
    if (console.path == CONSOLE_PATH_NONE) return;
    if (console.host != nullptr && console.host->take_repaint_request()) console.repaint = true;
    if (!console.has_pending && !console.repaint) return;
    if (clock_now() < console_due_time(console)) return;
    present(console);
}

// Only the changed pixels are sent, so the area adds nothing to what the
// copies already recorded.
void console_update(Console& console, const Area&) { console_update(console); }

void console_hold_surface(Console& console, Surface& surface) {
    if (console.holder && console.holder != &surface && console.holder->held) release_frame(console);
    console.holder = &surface;
}

void console_create_surface(Console& console, Surface& surface, int32_t width, int32_t height) {
    console_hold_surface(console, surface);
    SDL_Window* window = static_cast<SDL_Window*>(console.window);
    bool fits = console.path == CONSOLE_PATH_WINDOW_SURFACE && window != nullptr && !console.window_surface_stale &&
                width == console.width && height == console.height;
    SDL_Surface* target = fits ? SDL_GetWindowSurface(window) : nullptr;
    if (target == nullptr || !can_hold(console, target)) {
        surface_create(surface, width, height);
        return;
    }
    surface_destroy(surface);
    surface.width = width;
    surface.height = height;
    surface.held = static_cast<Pixel*>(target->pixels);
    std::memset(surface.held, 0, size_t(width) * size_t(height) * sizeof(Pixel));
    console.repaint = true;
}
