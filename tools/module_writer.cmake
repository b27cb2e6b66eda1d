# The tracker-module writer: MOD and S3M files from plain song records. The
# tests and the demo generator compose their music with it.
add_library(zinbrel_module_writer STATIC ${CMAKE_CURRENT_LIST_DIR}/module_writer.cpp)
target_link_libraries(zinbrel_module_writer PUBLIC zinbrel_options)
