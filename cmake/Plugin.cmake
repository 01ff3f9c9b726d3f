set(K715_LV2_URI "https://www.orvanell.com/plugins/k715-calvara")

if(APPLE)
    set(K715_FORMATS AU VST3 LV2 Standalone)
else()
    set(K715_FORMATS VST3 LV2 Standalone)
endif()

# Manufacturer and plug-in codes fix the VST3 class ids and the AU identity: never change them.
juce_add_plugin(K715Calvara
    COMPANY_NAME "Orvanell"
    COMPANY_WEBSITE "https://www.orvanell.com"
    PRODUCT_NAME "K715 Calvara"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Orvl
    PLUGIN_CODE K715
    FORMATS ${K715_FORMATS}
    AU_EXPORT_PREFIX K715CalvaraAU
    AU_MAIN_TYPE kAudioUnitType_Effect
    VST3_CATEGORIES Fx EQ
    LV2URI ${K715_LV2_URI}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The editor may use everything, so it compiles here with JUCE; every other folder of source/ is
# a layer of its own whose objects join this library (cmake/Layers.cmake).
file(GLOB_RECURSE K715_EDITOR_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/source/editor/*.cpp
    ${CMAKE_SOURCE_DIR}/source/editor/*.h)
target_sources(K715Calvara PRIVATE ${K715_EDITOR_SOURCES})
target_include_directories(K715Calvara PUBLIC ${CMAKE_SOURCE_DIR}/source)

target_compile_definitions(K715Calvara PUBLIC
    ${K715_JUCE_DEFINITIONS}
    JucePlugin_LV2URI="${K715_LV2_URI}"
    K715_VERSION_STRING="${PROJECT_VERSION}")

target_link_libraries(K715Calvara
    PRIVATE
        K715Artwork
        juce::juce_audio_utils
        juce::juce_audio_plugin_client
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags
        juce::juce_recommended_warning_flags)

if(K715_SANITIZE)
    set(K715_SANITIZE_FLAGS -fsanitize=${K715_SANITIZE})
    # GCC's "undefined" leaves out float-to-integer overflow (a NaN turned into an index); every
    # report ends the run.
    if(K715_SANITIZE MATCHES "undefined")
        list(APPEND K715_SANITIZE_FLAGS -fsanitize=float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow)
    endif()
    target_compile_options(K715Calvara PUBLIC ${K715_SANITIZE_FLAGS} -fno-omit-frame-pointer)
    target_link_options(K715Calvara PUBLIC ${K715_SANITIZE_FLAGS})
endif()

# A sanitizer build keeps its own optimisation.
if(NOT K715_SANITIZE)
    k715_optimise(K715Calvara)
endif()
