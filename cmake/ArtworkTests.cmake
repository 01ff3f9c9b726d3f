# The artwork tests (tests/widgets/ArtworkTest.cpp) decode the embedded images and run the
# generator once to check that it draws the bytes the build embedded.
if(TARGET K715Tests)
    add_dependencies(K715Tests K715ArtworkGenerator)
    target_link_libraries(K715Tests PRIVATE K715Artwork)
    target_compile_definitions(K715Tests PRIVATE
        K715_ARTWORK_GENERATOR="$<TARGET_FILE:K715ArtworkGenerator>"
        K715_ARTWORK_FONT_DIR="${K715_ARTWORK_FONT_DIR}")

    # The panel's print is checked against the generator's own layout (tests/artwork), so the
    # generator's drawing code compiles into the tests too.
    set(K715_ARTWORK_DRAWING_SOURCES ${K715_ARTWORK_GENERATOR_SOURCES})
    list(FILTER K715_ARTWORK_DRAWING_SOURCES EXCLUDE REGEX "/GeneratorMain\\.cpp$")
    file(GLOB K715_ARTWORK_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/artwork/*.cpp)
    target_sources(K715Tests PRIVATE ${K715_ARTWORK_TEST_SOURCES} ${K715_ARTWORK_DRAWING_SOURCES})
    target_include_directories(K715Tests PRIVATE ${CMAKE_SOURCE_DIR}/artwork)
endif()
