# The settings reader: both reading rules and the writer's output.
zinbrel_add_fuzzer(settings ${CMAKE_CURRENT_LIST_DIR}/settings_fuzzer.cpp zinbrel_config)
