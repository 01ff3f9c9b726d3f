option(K715_BUILD_BENCH "Build the benchmarks" ON)
if(NOT K715_BUILD_BENCH)
    return()
endif()

# Benchmarks measure and never fail the build: without Google Benchmark they are left out.
find_package(benchmark QUIET)
if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: K715Bench is not built")
    return()
endif()

# Like the unit tests, the bench links the plug-in's shared-code library and inherits its
# definitions and include paths. It is not registered with CTest. Folders below bench/ are projects
# of their own (bench/idle-floor is a plug-in of its own).
file(GLOB K715_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)

add_executable(K715Bench ${K715_BENCH_SOURCES})
target_include_directories(K715Bench PRIVATE $<TARGET_PROPERTY:K715Calvara,INCLUDE_DIRECTORIES>)
target_compile_definitions(K715Bench PRIVATE $<TARGET_PROPERTY:K715Calvara,COMPILE_DEFINITIONS>)
target_link_libraries(K715Bench PRIVATE K715Calvara benchmark::benchmark)
