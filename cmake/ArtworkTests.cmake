# The artwork tests (tests/widgets/ArtworkTest.cpp) decode the embedded images and run the
# generator once to check that it draws the bytes the build embedded.
if(TARGET K715Tests)
    add_dependencies(K715Tests K715ArtworkGenerator)
    target_link_libraries(K715Tests PRIVATE K715Artwork)
    target_compile_definitions(K715Tests PRIVATE
        K715_ARTWORK_GENERATOR="$<TARGET_FILE:K715ArtworkGenerator>"
        K715_ARTWORK_FONT_DIR="${K715_ARTWORK_FONT_DIR}")
endif()
