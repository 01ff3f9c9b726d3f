# Builds one layer probe (cmake/LayerTests.cmake) and passes only when the build fails with a
# message that matches EXPECTED.
#   cmake -DBUILD_DIR=<build> -DTARGET=<probe> -DCONFIG=<config> -DEXPECTED=<regex> -P RunLayerProbe.cmake
cmake_minimum_required(VERSION 3.22)

set(config_args)
if(CONFIG)
    set(config_args --config ${CONFIG})
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET} ${config_args}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} built, but it includes what its layer may not use:\n${output}")
endif()
if(NOT output MATCHES "${EXPECTED}")
    message(FATAL_ERROR "${TARGET} failed to build, but not with \"${EXPECTED}\":\n${output}")
endif()
message(STATUS "${TARGET} fails to build as it must: ${CMAKE_MATCH_0}")
