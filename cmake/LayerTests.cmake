# The layer rules bite: each probe is one file placed in a layer that includes what the layer may
# not use. It compiles like the layer's own files (same JUCE view, same include check) but is left
# out of the build; a CTest test builds it and passes only when the build fails for the expected
# reason: the JUCE module's header is not found, or the include check names the folder.
if(NOT K715_BUILD_TESTS)
    return()
endif()

set(K715_LAYER_PROBES_DIR ${CMAKE_BINARY_DIR}/layer-probes)
file(GLOB K715_SOURCE_FOLDERS RELATIVE ${CMAKE_SOURCE_DIR}/source LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/source/*)

# k715_layer_probe(<layer> <included path> MISSING <JUCE module> | FORBIDDEN <folder of ours>)
# A path starting with "../" is included in quotes, any other in angle brackets.
function(k715_layer_probe layer included reason what)
    string(REGEX REPLACE "^(\\.\\./)+" "" name "${included}")
    string(REGEX REPLACE "\\.h$" "" name "${name}")
    if(name MATCHES "^([a-z_]+)/([a-z_]+)$" AND CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
        set(name ${CMAKE_MATCH_1}) # juce_x/juce_x -> juce_x
    endif()
    string(REPLACE "/" "_" name "${name}")
    set(name ${layer}.${name})
    string(MAKE_C_IDENTIFIER "${name}" target)
    set(target K715LayerProbe_${target})

    # The probe's own source tree: its layer folder holds only the probe, the other folders are
    # links to ours, so its includes resolve as they would in source/.
    set(root ${K715_LAYER_PROBES_DIR}/${name})
    file(MAKE_DIRECTORY ${root}/${layer})
    foreach(folder IN LISTS K715_SOURCE_FOLDERS)
        if(NOT folder STREQUAL layer AND NOT IS_SYMLINK ${root}/${folder}
           AND IS_DIRECTORY ${CMAKE_SOURCE_DIR}/source/${folder})
            file(CREATE_LINK ${CMAKE_SOURCE_DIR}/source/${folder} ${root}/${folder} SYMBOLIC)
        endif()
    endforeach()
    if(included MATCHES "^\\.\\./")
        set(line "#include \"${included}\"")
    else()
        set(line "#include <${included}>")
    endif()
    file(CONFIGURE OUTPUT ${root}/${layer}/Probe.cpp CONTENT "${line}\n")

    add_library(${target} OBJECT EXCLUDE_FROM_ALL ${root}/${layer}/Probe.cpp)
    k715_use_layer_view(${target} ${layer})
    get_property(uses GLOBAL PROPERTY K715_LAYER_${layer}_USES)
    k715_check_layer_includes(${target} ${root} ${layer} USES ${uses} FILES ${root}/${layer}/Probe.cpp)

    if(reason STREQUAL "MISSING")
        # GCC: "juce_x/juce_x.h: No such file or directory"; Clang: "'juce_x/juce_x.h' file not found"
        set(expected "${what}/${what}\\.h'?:? (No such file or directory|file not found)")
    elseif(reason STREQUAL "FORBIDDEN")
        set(expected "the ${layer} layer may not include ${what}")
    else()
        message(FATAL_ERROR "k715_layer_probe: MISSING or FORBIDDEN, not ${reason}")
    endif()

    add_test(NAME LayerRules.${name}
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DTARGET=${target} -DCONFIG=$<CONFIG>
                "-DEXPECTED=${expected}" -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RunLayerProbe.cmake)
    # One build at a time in the build tree.
    set_tests_properties(LayerRules.${name} PROPERTIES RESOURCE_LOCK K715BuildTree TIMEOUT 300 LABELS layers)
endfunction()

#               layer      included                                 why it must fail
# DSP: no GUI, event or processor module; no preset, processor or editor code; a shared header
# that needs the event loop stays out too.
k715_layer_probe(dsp       juce_gui_basics/juce_gui_basics.h         MISSING   juce_gui_basics)
k715_layer_probe(dsp       juce_events/juce_events.h                 MISSING   juce_events)
k715_layer_probe(dsp       juce_audio_processors/juce_audio_processors.h MISSING juce_audio_processors)
k715_layer_probe(dsp       ../shared/FIFOClasses.h                   MISSING   juce_events)
k715_layer_probe(dsp       ../presets/PresetFile.h                   FORBIDDEN presets)
k715_layer_probe(dsp       ../processor/PluginProcessor.h            FORBIDDEN processor)
# Presets: files and state, no audio, GUI or processor.
k715_layer_probe(presets   juce_gui_basics/juce_gui_basics.h         MISSING   juce_gui_basics)
k715_layer_probe(presets   juce_audio_basics/juce_audio_basics.h     MISSING   juce_audio_basics)
k715_layer_probe(presets   ../dsp/SubProcessor.h                     FORBIDDEN dsp)
k715_layer_probe(presets   ../processor/PluginProcessor.h            FORBIDDEN processor)
# Shared definitions and the platform layer: JUCE's core only, nothing else of ours.
k715_layer_probe(shared    juce_events/juce_events.h                 MISSING   juce_events)
k715_layer_probe(shared    juce_graphics/juce_graphics.h             MISSING   juce_graphics)
k715_layer_probe(shared    ../platform/SharedDocuments.h             FORBIDDEN platform)
k715_layer_probe(platform  juce_events/juce_events.h                 MISSING   juce_events)
k715_layer_probe(platform  ../presets/PresetFile.h                   FORBIDDEN presets)
# Widgets: never the processor, its module or the editor; no DSP code of ours.
k715_layer_probe(widgets   juce_audio_processors/juce_audio_processors.h MISSING juce_audio_processors)
k715_layer_probe(widgets   ../processor/PluginProcessor.h            FORBIDDEN processor)
k715_layer_probe(widgets   ../dsp/SubProcessor.h                     FORBIDDEN dsp)
k715_layer_probe(widgets   ../editor/PluginEditor.h                  FORBIDDEN editor)
# The processor: never a widget or the editor.
k715_layer_probe(processor ../widgets/ButtonLAF.h                    FORBIDDEN widgets)
k715_layer_probe(processor ../editor/PluginEditor.h                  FORBIDDEN editor)
