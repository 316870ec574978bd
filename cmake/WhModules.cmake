# Helpers shared by every module: warnings, floating-point and sanitizer settings.

set(WH_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
if(WH_WARNINGS_AS_ERRORS)
    list(APPEND WH_WARNINGS -Werror)
endif()

# Flags that apply to every target of the project, our code and test code alike.
add_compile_options(-ffp-contract=off)
if(WH_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(EMSCRIPTEN)
    # Errors are exceptions, caught where the platform calls into the game: native WebAssembly exceptions
    # ("wasm", smaller and faster, README's web section) or emscripten's JavaScript emulation ("js").
    set(WH_WEB_EXCEPTIONS wasm CACHE STRING "C++ exceptions on the web: wasm or js")
    if(WH_WEB_EXCEPTIONS STREQUAL "js")
        set(wh_exceptions -fexceptions)
    else()
        set(wh_exceptions -fwasm-exceptions)
    endif()
    add_compile_options(${wh_exceptions})
    add_link_options(${wh_exceptions})
endif()

# wh_add_module(<name> SOURCES ... DEPS ...): a static library wh_<name> whose public include root is the
# repository root, so that headers are included as "engine/core/Log.h".
function(wh_add_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(wh_${name} STATIC ${ARG_SOURCES})
    target_include_directories(wh_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(wh_${name} PRIVATE ${WH_WARNINGS})
    target_link_libraries(wh_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# wh_add_test(<name> SOURCES ... DEPS ...): one GoogleTest program per module, registered with ctest.
function(wh_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(test_${name} ${ARG_SOURCES})
    target_compile_options(test_${name} PRIVATE ${WH_WARNINGS})
    target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    include(GoogleTest)
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# wh_add_bench(<name> SOURCES ... DEPS ...): a Google Benchmark program bench_<name>.
function(wh_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(bench_${name} ${ARG_SOURCES})
    target_compile_options(bench_${name} PRIVATE ${WH_WARNINGS})
    target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
