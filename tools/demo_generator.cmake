# The demo generator: makes every picture, font, pointer, skin file and module
# of the demo magazine in demo/. Built only on request:
#   cmake -S . -B build-demo -DZINBREL_TOOLS=ON
#   cmake --build build-demo --target zinbrel_demo_generator
#   build-demo/bin/zinbrel_demo_generator demo
if(ZINBREL_TOOLS)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  file(GLOB ZINBREL_DEMO_GENERATOR_SOURCES CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/demo_generator/*.cpp)
  add_executable(zinbrel_demo_generator ${ZINBREL_DEMO_GENERATOR_SOURCES})
  target_link_libraries(zinbrel_demo_generator PRIVATE zinbrel_options
                        PkgConfig::FREETYPE PNG::PNG JPEG::JPEG)
  # The module writer library is defined by module_writer.cmake, which
  # tools/CMakeLists.txt includes after this file; linking by name works.
  target_link_libraries(zinbrel_demo_generator PRIVATE zinbrel_module_writer)
endif()
