# draw_page of a full 1024 x 768 text window; goal: at most 1 ms per call.
add_executable(bench_draw_page ${CMAKE_CURRENT_LIST_DIR}/draw_page_bench.cpp)
target_link_libraries(bench_draw_page PRIVATE zinbrel_render benchmark::benchmark)
