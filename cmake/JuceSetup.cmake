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
