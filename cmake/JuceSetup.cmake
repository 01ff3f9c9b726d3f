set(K715_JUCE_DIR "" CACHE PATH "A JUCE 7 checkout to build against instead of the installed package")

if(K715_JUCE_DIR)
    add_subdirectory(${K715_JUCE_DIR} ${CMAKE_BINARY_DIR}/juce)
else()
    # The package's version file accepts only an exact version, so ask for none.
    find_package(JUCE CONFIG REQUIRED)
endif()

# Definitions every target that compiles JUCE code gets.
set(K715_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)

# JUCE's own translation units print warnings of JUCE's (GCC 12's dangling-pointer and
# stringop-overflow in its listener lists and the VST3 SDK's strings): they compile quietly, while
# every file of ours keeps the full set of warnings.
if(NOT MSVC)
    file(GLOB K715_JUCE_MODULE_SOURCES ${JUCE_MODULES_DIR}/*/*.cpp ${JUCE_MODULES_DIR}/*/*.mm)
    set_source_files_properties(${K715_JUCE_MODULE_SOURCES} PROPERTIES COMPILE_OPTIONS -w)
    # The VST3 SDK's strings would warn again in the link-time optimiser: its wrapper is not hot,
    # so it compiles to plain code.
    set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
        PROPERTIES COMPILE_OPTIONS "-w;-fno-lto")
endif()
