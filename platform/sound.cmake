# The sound library: SDL2 output, libopenmpt modules, libcdio audio CD.
add_library(zinbrel_platform_sound STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sound_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cd_audio.cpp
)
target_link_libraries(zinbrel_platform_sound
  PUBLIC zinbrel_options
  PRIVATE PkgConfig::SDL2 PkgConfig::OPENMPT PkgConfig::CDIO Threads::Threads)
