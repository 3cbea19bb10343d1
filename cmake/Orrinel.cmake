# Shared compile settings and small helpers for every target of the project.

add_library(orrinel_options INTERFACE)
target_compile_options(orrinel_options INTERFACE -Wall -Wextra -Wpedantic)
target_include_directories(orrinel_options INTERFACE ${PROJECT_SOURCE_DIR})

if(ORRINEL_SANITIZE)
    set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(orrinel_options INTERFACE ${_san})
    target_link_options(orrinel_options INTERFACE ${_san})
endif()

if(ORRINEL_FUZZ)
    target_compile_options(orrinel_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
    target_link_options(orrinel_options INTERFACE -fsanitize=address,undefined)
endif()

# Precompiled headers: most of a compile is spent reading the same standard, JSON, Qt and GoogleTest headers. Only
# angle-bracket names, so the generated header reads alike in every checkout and ccache can share the result.
option(ORRINEL_PCH "Precompile the common headers of libraries and test folders" ON)
set(ORRINEL_PCH_HEADERS
    <algorithm> <array> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex> <optional> <set>
    <string> <string_view> <utility> <variant> <vector> <nlohmann/json.hpp> <cmake/PrecompiledQt.h>)
# A precompiled header pays for itself from this many sources on.
set(ORRINEL_PCH_MIN_SOURCES 4)
# ccache caches compiles that use a precompiled header only with this sloppiness; without it every such compile
# would miss.
if(ORRINEL_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# orrinel_add_library(NAME SOURCES ... [LIBS ...])
function(orrinel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC orrinel_options ${ARG_LIBS})
    list(LENGTH ARG_SOURCES _count)
    # The user interface's libraries gain nothing from it: their compiles go on code, not on reading headers.
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/app/" _in_app)
    if(ORRINEL_PCH AND _count GREATER_EQUAL ORRINEL_PCH_MIN_SOURCES AND NOT _in_app EQUAL 0)
        target_precompile_headers(${name} PRIVATE ${ORRINEL_PCH_HEADERS})
        target_compile_options(${name} PRIVATE -Winvalid-pch)
    endif()
endfunction()

# Test code is compiled without optimisation in every build: it only drives the libraries, which keep the build's
# optimisation, and optimising large test bodies costs more than running them.
set(ORRINEL_TEST_CODE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O0>)

# orrinel_add_test(NAME SOURCES ... [LIBS ...] [TIMEOUT seconds] [PCH_FROM target] [OWN_MAIN])
# One CTest test per executable: the suites are many small cases, and one process each keeps the sanitizer run quick.
# OWN_MAIN: the sources define main, to set the process up before GoogleTest runs anything.
function(orrinel_add_test name)
    cmake_parse_arguments(ARG "OWN_MAIN" "TIMEOUT;PCH_FROM" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_OWN_MAIN)
        target_link_libraries(${name} PRIVATE orrinel_options ${ARG_LIBS} GTest::gmock GTest::gtest)
    else()
        target_link_libraries(${name} PRIVATE orrinel_options ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    endif()
    target_compile_options(${name} PRIVATE ${ORRINEL_TEST_CODE_OPTIONS})
    if(ARG_PCH_FROM)
        target_precompile_headers(${name} REUSE_FROM ${ARG_PCH_FROM})
        # A header GCC cannot use is read as text again: correct but slow, so say so.
        target_compile_options(${name} PRIVATE -Winvalid-pch)
    endif()
    # Only tests know the checkout's path, so the libraries compile alike in every checkout (and hit the cache).
    target_compile_definitions(${name} PRIVATE ORRINEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "ORRINEL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;QT_QPA_PLATFORM=offscreen;OMP_THREAD_LIMIT=1")
    # Tesseract's OpenMP threads spin against each other when test programs run side by side: one thread each.
endfunction()

# orrinel_add_benchmark(NAME SOURCES ... [LIBS ...])
function(orrinel_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${name} PRIVATE orrinel_options ${ARG_LIBS} benchmark::benchmark)
endfunction()

# orrinel_add_fuzzer(NAME SOURCES ... [LIBS ...])
function(orrinel_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_link_libraries(${name} PRIVATE orrinel_options ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY ORRINEL_FUZZERS ${name})
endfunction()
include(cmake/Layer.cmake)
