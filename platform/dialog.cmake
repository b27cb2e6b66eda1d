# The setup program's dialog over FLTK 1.3 and X11. Debian's FLTK CMake
# package names its libraries through an unset variable, so the library and
# headers are found directly.
find_path(ZINBREL_FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)
find_library(ZINBREL_FLTK_LIBRARY fltk REQUIRED)
find_package(X11 REQUIRED)

add_library(zinbrel_platform_dialog STATIC ${CMAKE_CURRENT_LIST_DIR}/setup_dialog.cpp)
target_include_directories(zinbrel_platform_dialog SYSTEM PRIVATE ${ZINBREL_FLTK_INCLUDE_DIR})
target_link_libraries(zinbrel_platform_dialog PUBLIC zinbrel_options PRIVATE ${ZINBREL_FLTK_LIBRARY} X11::X11)
