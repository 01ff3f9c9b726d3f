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
