# The sound library's mixer beside libopenmpt's own rendering of one module.
add_executable(bench_sound ${CMAKE_CURRENT_LIST_DIR}/sound_bench.cpp)
target_link_libraries(bench_sound PRIVATE zinbrel_options zinbrel_platform_sound zinbrel_module_writer
  benchmark::benchmark)
