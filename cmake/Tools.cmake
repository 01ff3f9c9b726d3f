# Developer tools: K715Screenshot writes PNGs of the editor window (scripts/screenshot.sh). Like
# the tests, it links the plug-in's shared-code library and inherits its definitions and include
# paths.
add_executable(K715Screenshot ${CMAKE_SOURCE_DIR}/tools/Screenshot.cpp)
target_include_directories(K715Screenshot PRIVATE $<TARGET_PROPERTY:K715Calvara,INCLUDE_DIRECTORIES>)
target_compile_definitions(K715Screenshot PRIVATE $<TARGET_PROPERTY:K715Calvara,COMPILE_DEFINITIONS>)
target_link_libraries(K715Screenshot PRIVATE K715Calvara)
