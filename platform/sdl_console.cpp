// The frame-buffer console over an SDL2 renderer and a streaming texture.
#include "platform/console.h"

#include <SDL.h>

#include "platform/window.h"

void surface_create(Surface& surface, int32_t width, int32_t height) {
    surface.width = width;
    surface.height = height;
    surface.pixels.assign(size_t(width) * size_t(height), 0);
}

void surface_destroy(Surface& surface) {
    surface.pixels.clear();
    surface.pixels.shrink_to_fit();
    surface.width = 0;
    surface.height = 0;
}

Pixel* surface_lock(Surface& surface) { return surface.pixels.data(); }

void surface_unlock(Surface&) {}

void console_create(Console& console) { console = Console{}; }

void console_destroy(Console& console) {
    if (console.texture) SDL_DestroyTexture(static_cast<SDL_Texture*>(console.texture));
    if (console.renderer) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(console.renderer));
    console = Console{};
}

void console_option(Console& console, const std::string& option) {
    if (option == "fullscreen output") console.fullscreen_output = true;
    if (option == "windowed output") console.fullscreen_output = false;
}

bool console_open(Console& console, WindowHost& host, int32_t width, int32_t height,
                  const PixelFormat& format, int32_t) {
    SDL_Window* window = static_cast<SDL_Window*>(host.window);
    if (!window) return false;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;
    // The frame keeps its own size whatever the display does with the window.
    SDL_RenderSetLogicalSize(renderer, width, height);
    console.sixteen_bit = format.bits == 16;
    Uint32 texture_format = console.sixteen_bit ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, texture_format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) {
        SDL_DestroyRenderer(renderer);
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    console.renderer = renderer;
    console.texture = texture;
    console.width = width;
    console.height = height;
    return true;
}

namespace {

uint16_t to_565(Pixel p) {
    return uint16_t(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
}

// Copies rows of the surface into the texture rectangle, converting when the
// console runs in 16 bits. Callers clip the area to both sizes.
void upload(const Surface& surface, Console& console, const SDL_Rect& source, const SDL_Rect& target) {
    SDL_Texture* texture = static_cast<SDL_Texture*>(console.texture);
    const Pixel* first = surface.pixels.data() + size_t(source.y) * size_t(surface.width) + size_t(source.x);
    if (!console.sixteen_bit) {
        SDL_UpdateTexture(texture, &target, first, surface.width * int(sizeof(Pixel)));
        return;
    }
    console.staging.resize(size_t(source.w) * size_t(source.h));
    for (int row = 0; row < source.h; ++row) {
        const Pixel* in = first + size_t(row) * size_t(surface.width);
        uint16_t* out = console.staging.data() + size_t(row) * size_t(source.w);
        for (int col = 0; col < source.w; ++col) out[col] = to_565(in[col]);
    }
    SDL_UpdateTexture(texture, &target, console.staging.data(), source.w * int(sizeof(uint16_t)));
}

}  // namespace

void surface_copy(const Surface& surface, Console& console) {
    if (!console.texture) return;
    int w = surface.width < console.width ? surface.width : console.width;
    int h = surface.height < console.height ? surface.height : console.height;
    if (w <= 0 || h <= 0) return;
    SDL_Rect rect{0, 0, w, h};
    upload(surface, console, rect, rect);
}

void surface_copy(const Surface& surface, Console& console, const Area& source, const Area& destination) {
    if (!console.texture) return;
    int left = source.left < 0 ? 0 : source.left;
    int top = source.top < 0 ? 0 : source.top;
    int right = source.right > surface.width ? surface.width : source.right;
    int bottom = source.bottom > surface.height ? surface.height : source.bottom;
    int dx = destination.left + (left - source.left);
    int dy = destination.top + (top - source.top);
    if (dx < 0 || dy < 0) return;
    if (right - left > console.width - dx) right = left + (console.width - dx);
    if (bottom - top > console.height - dy) bottom = top + (console.height - dy);
    if (right <= left || bottom <= top) return;
    upload(surface, console, SDL_Rect{left, top, right - left, bottom - top},
           SDL_Rect{dx, dy, right - left, bottom - top});
}

// A renderer always presents whole frames; the texture keeps every earlier
// copy, so presenting it whole shows exactly what was copied.
void console_update(Console& console) {
    SDL_Renderer* renderer = static_cast<SDL_Renderer*>(console.renderer);
    if (!renderer) return;
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, static_cast<SDL_Texture*>(console.texture), nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void console_update(Console& console, const Area&) { console_update(console); }
