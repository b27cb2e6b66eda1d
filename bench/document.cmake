# Parsing and laying out a large page in memory.
add_executable(bench_parse_layout ${CMAKE_CURRENT_SOURCE_DIR}/parse_layout_bench.cpp)
target_link_libraries(bench_parse_layout PRIVATE zinbrel_document benchmark::benchmark)
