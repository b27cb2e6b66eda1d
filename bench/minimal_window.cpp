// The smallest SDL program that shows a window the way a typical SDL
// program does: a window, one frame presented; then it waits for its window
// to be closed (or SIGTERM). The desktop benchmark compares the reader's
// resident memory with this program's, measured in the same run on the same
// display; scripts/bench-compare times its start-up to the first frame.
//
// Usage: bench_minimal_window [WIDTH [surface]]
// WIDTH x WIDTH * 3 / 4 (default 800 x 600); the frame through the default
// renderer, or with "surface" through the window surface with the setting
// the reader uses on a display without direct rendering
// (SDL_HINT_FRAMEBUFFER_ACCELERATION "0"), filled and updated once.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

bool present_with_renderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return false;
    SDL_SetRenderDrawColor(renderer, 40, 40, 40, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return true;
}

bool present_on_surface(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 40, 40, 40));
    return SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int width = argc > 1 ? std::atoi(argv[1]) : 800;
    bool surface = argc > 2 && std::strcmp(argv[2], "surface") == 0;
    if (width < 2) return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, width * 3 / 4, 0);
    if (!window) return 1;
    if (!(surface ? present_on_surface(window) : present_with_renderer(window))) return 1;
    SDL_Event event;
    while (SDL_WaitEvent(&event))
        if (event.type == SDL_QUIT) break;
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
