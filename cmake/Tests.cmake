option(K715_BUILD_TESTS "Build the tests" ON)
if(NOT K715_BUILD_TESTS)
    return()
endif()

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# Unit tests link the plug-in's shared-code library, so JUCE's modules compile once, and inherit
# its definitions and include paths.
file(GLOB_RECURSE K715_UNIT_TEST_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/helpers/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/processor/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/dsp/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/presets/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/widgets/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/editor/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/platform/*.cpp)

add_executable(K715Tests ${K715_UNIT_TEST_SOURCES})
target_include_directories(K715Tests PRIVATE
    ${CMAKE_SOURCE_DIR}/tests
    $<TARGET_PROPERTY:K715Calvara,INCLUDE_DIRECTORIES>)
target_compile_definitions(K715Tests PRIVATE $<TARGET_PROPERTY:K715Calvara,COMPILE_DEFINITIONS>
    K715_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
target_link_libraries(K715Tests PRIVATE K715Calvara GTest::gtest)
# The allocation counter binds a versioned libc symbol with top-level asm, which link-time
# optimisation drops: that file is always compiled to plain object code.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/helpers/AllocationCounter.cpp PROPERTIES COMPILE_OPTIONS -fno-lto)
# The editor tests move the one pointer of the X display they share: these tests take turns, the
# other suites run beside them.
gtest_discover_tests(K715Tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK K715Pointer)

# Host-level tests load the built VST3 and LV2 the way a host does. Hosting needs JUCE's module
# options switched on, which the plug-in must not carry, so this target compiles its own JUCE.
file(GLOB K715_HOST_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/*.cpp)
list(FILTER K715_HOST_TEST_SOURCES EXCLUDE REGEX "/(FixedWindowLv2Host|Vst3ViewHost)\\.cpp$")

add_executable(K715HostTests ${K715_HOST_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/source/shared/ParameterTable.cpp)
add_dependencies(K715HostTests K715Calvara_VST3 K715Calvara_LV2)
target_include_directories(K715HostTests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/source)
target_compile_definitions(K715HostTests PRIVATE
    ${K715_JUCE_DEFINITIONS}
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    K715_VST3_PATH="$<TARGET_FILE_DIR:K715Calvara>/VST3/K715 Calvara.vst3"
    K715_LV2_PATH="$<TARGET_FILE_DIR:K715Calvara>/LV2/K715 Calvara.lv2"
    K715_LV2_URI="${K715_LV2_URI}")
target_link_libraries(K715HostTests PRIVATE
    juce::juce_audio_processors
    juce::juce_dsp
    juce::juce_recommended_config_flags
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    GTest::gtest)
gtest_discover_tests(K715HostTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

# The LV2 editor embedded by a real host (jalv.gtk3 on virtual displays of its own, a dummy JACK
# server); skipped, with its reason, where the host or the display server is missing.
add_test(NAME EmbeddedEditor.InJalv
    COMMAND ${CMAKE_SOURCE_DIR}/tests/host/embedded-editor-in-jalv.sh
            "$<TARGET_FILE_DIR:K715Calvara>/LV2/K715 Calvara.lv2" "${K715_LV2_URI}")
set_tests_properties(EmbeddedEditor.InJalv PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# The LV2 editor in a host window of a fixed size that never answers its resize requests: a small
# Xlib host of our own (no JUCE) that loads the bundle's binary and drives the editor through XTest
# on virtual displays of its own; skipped, with its reason, where Xvfb or XTest is missing.
find_package(X11)
if(TARGET X11::Xtst)
    add_executable(K715FixedWindowHost ${CMAKE_SOURCE_DIR}/tests/host/FixedWindowLv2Host.cpp)
    add_dependencies(K715FixedWindowHost K715Calvara_LV2)
    target_link_libraries(K715FixedWindowHost PRIVATE X11::X11 X11::Xtst ${CMAKE_DL_LIBS})
    add_test(NAME EmbeddedEditor.InAFixedWindow
        COMMAND ${CMAKE_SOURCE_DIR}/tests/host/embedded-editor-in-a-fixed-window.sh "$<TARGET_FILE:K715FixedWindowHost>"
                "$<TARGET_FILE_DIR:K715Calvara>/LV2/K715 Calvara.lv2" "${K715_LV2_URI}")

    # The VST3 editor's view given sizes of other ratios by a host of our own (the interface
    # headers of the VST3 SDK that JUCE ships, no JUCE), as a host's window frame dragged by hand does.
    add_executable(K715Vst3ViewHost ${CMAKE_SOURCE_DIR}/tests/host/Vst3ViewHost.cpp)
    add_dependencies(K715Vst3ViewHost K715Calvara_VST3)
    target_include_directories(K715Vst3ViewHost SYSTEM PRIVATE ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
    target_link_libraries(K715Vst3ViewHost PRIVATE X11::X11 X11::Xtst ${CMAKE_DL_LIBS})
    add_test(NAME EmbeddedEditor.Vst3ViewGivenSizes
        COMMAND ${CMAKE_SOURCE_DIR}/tests/host/vst3-view-given-sizes.sh "$<TARGET_FILE:K715Vst3ViewHost>"
                "$<TARGET_FILE_DIR:K715Calvara>/VST3/K715 Calvara.vst3")
else()
    foreach(test EmbeddedEditor.InAFixedWindow EmbeddedEditor.Vst3ViewGivenSizes)
        add_test(NAME ${test} COMMAND sh -c "echo 'skipped: libXtst was missing at configure time (libxtst-dev)'; exit 77")
    endforeach()
endif()
set_tests_properties(EmbeddedEditor.InAFixedWindow EmbeddedEditor.Vst3ViewGivenSizes PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
