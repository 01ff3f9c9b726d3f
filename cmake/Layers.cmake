# Each folder of source/ is a layer that may use only some of JUCE and some of our folders:
#
#   K715Shared, K715Platform, K715Dsp, K715Presets, K715Widgets, K715Processor (object libraries)
#       --> their objects go into K715Calvara's static library, which compiles JUCE once
#           and the editor (source/editor, which may use everything)
#
# A layer sees JUCE through an include folder of its own in the build tree that holds only the
# modules it may use (links to the module folders), so including any other module fails to
# compile. It compiles with K715Calvara's definitions and options (the same JUCE configuration,
# optimisation and sanitizer in every object) but links no JUCE module target, which would
# compile JUCE a second time. Before a layer compiles, a build step checks that its files include
# none of our folders it may not use (cmake/CheckLayerIncludes.cmake): relative includes such as
# "../processor/X.h" would otherwise reach them.

set(K715_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)
set(K715_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake)

# The folder of one JUCE module, from the module target's include directories, so that the
# installed package and a checkout given with K715_JUCE_DIR both work; empty for a target that
# is no module.
function(_k715_juce_module_dir module out)
    set(${out} "" PARENT_SCOPE)
    if(NOT TARGET juce::${module})
        return()
    endif()
    get_target_property(dirs juce::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
        if(EXISTS "${dir}/${module}/${module}.h")
            set(${out} "${dir}/${module}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

# The given JUCE modules and every module they depend on.
function(_k715_juce_module_closure out)
    set(pending ${ARGN})
    set(closure)
    while(pending)
        list(POP_FRONT pending module)
        if(module IN_LIST closure)
            continue()
        endif()
        list(APPEND closure ${module})
        get_target_property(dependencies juce::${module} INTERFACE_LINK_LIBRARIES)
        foreach(dependency IN LISTS dependencies)
            string(REGEX REPLACE "^juce::" "" dependency "${dependency}")
            _k715_juce_module_dir("${dependency}" dependency_dir)
            if(dependency_dir)
                list(APPEND pending ${dependency})
            endif()
        endforeach()
    endwhile()
    list(SORT closure)
    set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Makes <build>/layers/<layer>/juce hold links to the modules the layer may use, and nothing else.
function(_k715_make_juce_view layer)
    _k715_juce_module_closure(modules ${ARGN})
    set(view ${K715_LAYERS_DIR}/${layer}/juce)
    file(MAKE_DIRECTORY ${view})

    file(GLOB entries RELATIVE ${view} LIST_DIRECTORIES true ${view}/*)
    foreach(entry IN LISTS entries)
        if(NOT entry IN_LIST modules)
            file(REMOVE ${view}/${entry}) # a link: the module itself is untouched
        endif()
    endforeach()

    foreach(module IN LISTS modules)
        _k715_juce_module_dir(${module} module_dir)
        if(NOT module_dir)
            message(FATAL_ERROR "No folder found for the JUCE module ${module}")
        endif()
        set(link ${view}/${module})
        if(IS_SYMLINK ${link})
            file(READ_SYMLINK ${link} target)
            if(NOT target STREQUAL module_dir)
                file(REMOVE ${link})
            endif()
        endif()
        if(NOT IS_SYMLINK ${link})
            file(CREATE_LINK ${module_dir} ${link} SYMBOLIC)
        endif()
    endforeach()

    # Rewritten only when the view changes; the layer's objects depend on it.
    file(CONFIGURE OUTPUT ${K715_LAYERS_DIR}/${layer}/juce-modules.txt CONTENT "${modules}\n")
endfunction()

# Compiles a target's files like K715Calvara's, but with the layer's view of JUCE.
function(k715_use_layer_view target layer)
    target_include_directories(${target} PRIVATE ${K715_LAYERS_DIR}/${layer}/juce)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:K715Calvara,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:K715Calvara,COMPILE_OPTIONS>)
    foreach(property VISIBILITY_INLINES_HIDDEN C_VISIBILITY_PRESET CXX_VISIBILITY_PRESET POSITION_INDEPENDENT_CODE)
        get_target_property(value K715Calvara ${property})
        if(NOT value STREQUAL "value-NOTFOUND")
            set_target_properties(${target} PROPERTIES ${property} "${value}")
        endif()
    endforeach()
    get_target_property(sources ${target} SOURCES)
    set_property(SOURCE ${sources} APPEND PROPERTY OBJECT_DEPENDS ${K715_LAYERS_DIR}/${layer}/juce-modules.txt)
endfunction()

# A build step of the target that fails when one of the files (all in root/<layer>) includes a
# folder of root that the layer may not use.
function(k715_check_layer_includes target root layer)
    cmake_parse_arguments(ARG "" "" "USES;FILES" ${ARGN})
    string(JOIN "|" uses ${ARG_USES})
    string(JOIN "|" files ${ARG_FILES})
    set(stamp ${K715_LAYERS_DIR}/${target}.includes-checked)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DLAYER=${layer} -DUSES=${uses} -DFILES=${files}
                -P ${K715_LAYER_CHECK_SCRIPT}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${ARG_FILES} ${K715_LAYER_CHECK_SCRIPT}
        COMMENT "Checking what source/${layer} includes"
        VERBATIM)
    target_sources(${target} PRIVATE ${stamp})
endfunction()

# One layer: source/<layer> as the object library K715<Layer>.
#   MODULES: the JUCE modules it may use (their dependencies come with them)
#   USES:    the folders of source/ it may include besides its own
function(k715_add_layer layer)
    cmake_parse_arguments(ARG "" "" "MODULES;USES" ${ARGN})
    string(SUBSTRING ${layer} 0 1 initial)
    string(SUBSTRING ${layer} 1 -1 rest)
    string(TOUPPER ${initial} initial)
    set(target K715${initial}${rest})

    _k715_make_juce_view(${layer} ${ARG_MODULES})
    set_property(GLOBAL PROPERTY K715_LAYER_${layer}_USES ${ARG_USES})
    set_property(GLOBAL APPEND PROPERTY K715_LAYER_FOLDERS ${layer})

    file(GLOB_RECURSE files CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/source/${layer}/*.cpp
        ${CMAKE_SOURCE_DIR}/source/${layer}/*.h)
    add_library(${target} OBJECT ${files})
    k715_use_layer_view(${target} ${layer})
    k715_check_layer_includes(${target} ${CMAKE_SOURCE_DIR}/source ${layer} USES ${ARG_USES} FILES ${files})

    # The objects are archived into the plug-in's shared code, next to JUCE's.
    target_link_libraries(K715Calvara PRIVATE ${target})
endfunction()

# The rules; the folder table in README.md states them too. A shared header that needs more than
# JUCE's core (the sample FIFO, the graph colours) compiles only in the layers that may use it.
# Widgets get JUCE's DSP for the analyser's transform, never its audio processors.
#              layer       JUCE modules (with their dependencies)       our folders it may include
k715_add_layer(shared      MODULES juce_core)
k715_add_layer(platform    MODULES juce_core                            USES shared)
k715_add_layer(dsp         MODULES juce_dsp                             USES shared)
k715_add_layer(presets     MODULES juce_data_structures                 USES shared platform)
k715_add_layer(widgets     MODULES juce_gui_extra juce_dsp              USES shared)
k715_add_layer(processor   MODULES juce_audio_processors juce_dsp       USES shared platform dsp presets)
# source/editor may include everything: it compiles in K715Calvara itself (cmake/Plugin.cmake).

target_link_libraries(K715Widgets PRIVATE K715Artwork) # the embedded images (BinaryData.h)

# Every folder of source/ is a layer above or the editor.
file(GLOB source_entries RELATIVE ${CMAKE_SOURCE_DIR}/source LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/source/*)
get_property(layer_folders GLOBAL PROPERTY K715_LAYER_FOLDERS)
foreach(entry IN LISTS source_entries)
    if(NOT entry IN_LIST layer_folders AND NOT entry STREQUAL "editor")
        message(FATAL_ERROR "source/${entry} belongs to no layer: add a folder to the table in cmake/Layers.cmake")
    endif()
endforeach()

# The vector sine repeats the C library's sinf step for step, so the compiler may fuse none of its
# multiplies and adds.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set_source_files_properties(${CMAKE_SOURCE_DIR}/source/dsp/SineLanes.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
endif()

# The saturation's block loops are written to be vectorised; GCC's -O2 cost model leaves loops of
# unknown length scalar.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${CMAKE_SOURCE_DIR}/source/dsp/K382.cpp PROPERTIES COMPILE_OPTIONS -fvect-cost-model=dynamic)
endif()
