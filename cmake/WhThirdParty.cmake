# Header-only libraries from Debian's packages, as interface targets. Under emscripten the system include
# folder must never be searched whole (it would pull in glibc headers), so each library gets a folder of
# its own with a symlink to the real headers.
set(WH_THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third_party_include)
file(MAKE_DIRECTORY ${WH_THIRD_PARTY_INCLUDE})
foreach(lib glm nlohmann)
    if(NOT EXISTS ${WH_THIRD_PARTY_INCLUDE}/${lib})
        if(NOT EXISTS /usr/include/${lib})
            message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/deps.sh")
        endif()
        file(CREATE_LINK /usr/include/${lib} ${WH_THIRD_PARTY_INCLUDE}/${lib} SYMBOLIC)
    endif()
endforeach()

add_library(wh_glm INTERFACE)
target_include_directories(wh_glm SYSTEM INTERFACE ${WH_THIRD_PARTY_INCLUDE})
target_compile_definitions(wh_glm INTERFACE GLM_FORCE_CTOR_INIT GLM_ENABLE_EXPERIMENTAL)

add_library(wh_json INTERFACE)
target_include_directories(wh_json SYSTEM INTERFACE ${WH_THIRD_PARTY_INCLUDE})

add_library(wh_stb INTERFACE)
target_include_directories(wh_stb SYSTEM INTERFACE /usr/include/stb)
