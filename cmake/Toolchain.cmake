set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

find_program(K715_CCACHE ccache)
if(K715_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${K715_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${K715_CCACHE})
endif()

# A sanitizer for the plug-in code and everything that links it (the tests), not for the tools
# the build runs (the artwork generator): e.g. -DK715_SANITIZE=thread.
set(K715_SANITIZE "" CACHE STRING "Sanitizer for the plug-in code and its tests (address, thread, undefined)")

# The optimised builds (the ones tested, measured and installed) compile a target with -O3 and
# link-time optimisation, so that JUCE's per-sample DSP calls inline into the chain's loops.
function(k715_optimise target)
    set(optimised $<CONFIG:Release,RelWithDebInfo>)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PUBLIC $<${optimised}:-O3 -flto=auto>)
        target_link_options(${target} PUBLIC $<${optimised}:-flto=auto>)
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PUBLIC $<${optimised}:-O3 -flto>)
        target_link_options(${target} PUBLIC $<${optimised}:-flto>)
    endif()
endfunction()
