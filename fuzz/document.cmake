# The document engine: the markup parser with the layout, and the entity and
# number rules.
zinbrel_add_fuzzer(document_parse ${CMAKE_CURRENT_SOURCE_DIR}/document_parse_fuzz.cpp zinbrel_document)
zinbrel_add_fuzzer(document_text ${CMAKE_CURRENT_SOURCE_DIR}/document_text_fuzz.cpp zinbrel_document)
