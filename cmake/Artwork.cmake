# The editor's images are drawn by our own generator (artwork/) and compiled into the plug-in:
#
#   K715ArtworkGenerator (console app) --render--> artwork/png/*.png --embed--> artwork/BinaryData/*.cpp
#   --> K715Artwork (static library, namespace BinaryData) --> linked into K715Calvara
#
# A change of the generator, of the catalogue or of anything they include relinks the generator,
# which draws and embeds again; files whose bytes do not change keep their time stamps, so only
# the changed sources recompile.

set(K715_ARTWORK_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Folder with the DejaVu fonts the artwork is drawn with (Debian: fonts-dejavu-core)")

set(K715_ARTWORK_FONTS
    DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf DejaVuSerif.ttf DejaVuSerif-Bold.ttf)
set(K715_ARTWORK_FONT_FILES)

foreach(font IN LISTS K715_ARTWORK_FONTS)
    if(NOT EXISTS "${K715_ARTWORK_FONT_DIR}/${font}")
        message(FATAL_ERROR "The artwork needs ${K715_ARTWORK_FONT_DIR}/${font} (Debian: fonts-dejavu-core); "
                            "set K715_ARTWORK_FONT_DIR to a folder that holds the DejaVu fonts")
    endif()
    list(APPEND K715_ARTWORK_FONT_FILES "${K715_ARTWORK_FONT_DIR}/${font}")
endforeach()

# The generator: graphics only, compiled once with its own small module set.
juce_add_console_app(K715ArtworkGenerator PRODUCT_NAME "K715 Artwork Generator")

file(GLOB K715_ARTWORK_GENERATOR_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/artwork/*.cpp
    ${CMAKE_SOURCE_DIR}/artwork/*.h)
target_sources(K715ArtworkGenerator PRIVATE
    ${K715_ARTWORK_GENERATOR_SOURCES}
    ${CMAKE_SOURCE_DIR}/source/widgets/ArtworkCatalogue.cpp
    ${CMAKE_SOURCE_DIR}/source/widgets/ArtworkCatalogue.h)
target_include_directories(K715ArtworkGenerator PRIVATE ${CMAKE_SOURCE_DIR}/source ${CMAKE_SOURCE_DIR}/artwork)
target_compile_definitions(K715ArtworkGenerator PRIVATE
    ${K715_JUCE_DEFINITIONS}
    JUCE_MODAL_LOOPS_PERMITTED=0
    K715_ARTWORK_FONT_DIR="${K715_ARTWORK_FONT_DIR}")
target_link_libraries(K715ArtworkGenerator PRIVATE
    juce::juce_graphics
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# Draw, then embed.
set(K715_ARTWORK_PNG_DIR ${CMAKE_BINARY_DIR}/artwork/png)
set(K715_ARTWORK_SOURCE_DIR ${CMAKE_BINARY_DIR}/artwork/BinaryData)
set(K715_ARTWORK_SHARDS 8)

add_custom_command(
    OUTPUT ${K715_ARTWORK_PNG_DIR}/artwork.stamp
    COMMAND K715ArtworkGenerator render ${K715_ARTWORK_PNG_DIR} --fonts ${K715_ARTWORK_FONT_DIR}
    DEPENDS K715ArtworkGenerator ${K715_ARTWORK_FONT_FILES}
    COMMENT "Drawing the artwork"
    VERBATIM)

set(K715_ARTWORK_SOURCES ${K715_ARTWORK_SOURCE_DIR}/BinaryData.h ${K715_ARTWORK_SOURCE_DIR}/BinaryData.cpp)
foreach(shard RANGE 1 ${K715_ARTWORK_SHARDS})
    list(APPEND K715_ARTWORK_SOURCES ${K715_ARTWORK_SOURCE_DIR}/BinaryData${shard}.cpp)
endforeach()

add_custom_command(
    OUTPUT ${K715_ARTWORK_SOURCES}
    COMMAND K715ArtworkGenerator embed ${K715_ARTWORK_PNG_DIR} ${K715_ARTWORK_SOURCE_DIR} --shards ${K715_ARTWORK_SHARDS}
    DEPENDS K715ArtworkGenerator ${K715_ARTWORK_PNG_DIR}/artwork.stamp
    COMMENT "Embedding the artwork"
    VERBATIM)

# The images as BinaryData::temp_binary_data_<n>, like JUCE's juce_add_binary_data.
add_library(K715Artwork STATIC ${K715_ARTWORK_SOURCES})
target_include_directories(K715Artwork INTERFACE ${K715_ARTWORK_SOURCE_DIR})
target_compile_definitions(K715Artwork INTERFACE JUCE_TARGET_HAS_BINARY_DATA=1)
set_target_properties(K715Artwork PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Debug info would repeat every byte of the images.
if(NOT MSVC)
    target_compile_options(K715Artwork PRIVATE -g0)
endif()

# One picture of every image, for review: ninja K715ArtworkContactSheet.
add_custom_target(K715ArtworkContactSheet
    COMMAND K715ArtworkGenerator contact-sheet ${CMAKE_BINARY_DIR}/artwork/contact-sheet.png --fonts ${K715_ARTWORK_FONT_DIR}
    DEPENDS K715ArtworkGenerator
    COMMENT "Drawing the artwork's contact sheet"
    VERBATIM)
