# The reader's window, message queue and frame-buffer console over SDL2.
add_library(zinbrel_platform_window STATIC sdl_window.cpp sdl_console.cpp)
target_link_libraries(zinbrel_platform_window PUBLIC zinbrel_options zinbrel_platform_core PRIVATE PkgConfig::SDL2)
