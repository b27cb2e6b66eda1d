# The document engine: the markup parser with the layout, and the entity and
# number rules.
zinbrel_add_fuzzer(document_parse ${CMAKE_CURRENT_SOURCE_DIR}/document_parse_fuzz.cpp zinbrel_document)
zinbrel_add_fuzzer(document_text ${CMAKE_CURRENT_SOURCE_DIR}/document_text_fuzz.cpp zinbrel_document)
# The parser and the layout against their step-by-step reference model.
zinbrel_add_fuzzer(document_reference ${CMAKE_CURRENT_SOURCE_DIR}/document_reference_fuzz.cpp zinbrel_document)
target_sources(fuzz_document_reference PRIVATE ${PROJECT_SOURCE_DIR}/tests/document/reference_model.cpp)
