# Fuzz targets of the skin: the skin file parser and the pointer loader.
zinbrel_add_fuzzer(skin_parser ${CMAKE_SOURCE_DIR}/skin/fuzz/skin_parser_fuzz.cpp zinbrel_skin)
zinbrel_add_fuzzer(pointer_loader ${CMAKE_SOURCE_DIR}/skin/fuzz/pointer_loader_fuzz.cpp zinbrel_skin)
