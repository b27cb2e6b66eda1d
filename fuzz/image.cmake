# Fuzz targets of the picture readers: TGA, PNG and JPEG files.
zinbrel_add_fuzzer(tga_reader ${CMAKE_CURRENT_LIST_DIR}/../image/fuzz/tga_reader_fuzz.cpp zinbrel_image)
zinbrel_add_fuzzer(png_reader ${CMAKE_CURRENT_LIST_DIR}/../image/fuzz/png_reader_fuzz.cpp zinbrel_image)
zinbrel_add_fuzzer(jpeg_reader ${CMAKE_CURRENT_LIST_DIR}/../image/fuzz/jpeg_reader_fuzz.cpp zinbrel_image)
