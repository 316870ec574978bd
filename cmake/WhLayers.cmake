# The layer order of the source tree, and a check that every #include follows it.
#
# Each folder below has a layer (1 is the bottom, above the engine) and names the lower folders it may
# include; every folder may include its own files and the engine's. A file belongs to the longest folder
# of the table that holds it (game/core/X.h to game/core, game/X.h to game), and so does an include path.
# An include of a table folder that the file's folder does not list fails, whether it runs up the order,
# sideways or to a lower folder left out on purpose. A test under tests/<folder>/ follows the rule of
# <folder> and may also include tests/ (shared support); tests/cmake/ holds this check's own fixtures
# and is not scanned.
#
# The engine's own rules: engine/ includes no folder of the table; engine/core/ includes only itself;
# engine/ecs/ only itself and engine/core/; only engine/platform/ and engine/render/ (and their tests)
# include GLFW, GL, GLES, EGL, OpenAL or emscripten headers.
#
# Use: include(WhLayers) and call wh_check_layers(<root>) from the root list, which stops configuration
# at any fault found; or run it alone, in script mode:
#   cmake -DWH_LAYER_ROOT=<dir> -P cmake/WhLayers.cmake
# which exits with an error and the same report.

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_policy(VERSION 3.22)
endif()

# folder          layer   may include (besides itself and the engine)
set(WH_LAYER_TABLE
    "app            1"
    "game/core      2   app"
    "services       3   game/core app"
    "levels         3   game/core app"
    "ui             3   game/core app"
    "look           3   game/core app"
    "flow           4   services levels ui look game/core app"
    "ui/hud         5   flow services levels ui look game/core app"
    "game/run       6   ui/hud flow services levels ui look game/core app"
    "game/hazards   6   ui/hud flow services levels ui look game/core app"
    "game/roundend  6   ui/hud flow services levels ui look game/core app"
    "game           7   game/run game/hazards game/roundend ui/hud flow services levels ui look game/core app"
    "app/main       8   *"
    "web            8   *"
    "tools          8   *"
    "bench          8   *")

set(WH_GRAPHICS_HEADER_REGEX "^(GLFW|GL|GLES[0-9]*|EGL|KHR|AL)/|^emscripten(\\.h$|/)")
set(WH_GRAPHICS_FOLDERS engine/platform engine/render)

# Reads the table into WH_LAYER_FOLDERS, WH_LAYER_OF_<folder> and WH_LAYER_USES_<folder>, and checks that
# no folder lists one above it.
function(wh_layers_read_table)
    set(folders "")
    foreach(row IN LISTS WH_LAYER_TABLE)
        string(REGEX MATCHALL "[^ \t]+" fields "${row}")
        list(POP_FRONT fields folder layer)
        list(APPEND folders ${folder})
        set(WH_LAYER_OF_${folder} ${layer} PARENT_SCOPE)
        set(layer_${folder} ${layer})
        set(uses_${folder} ${fields})
        set(WH_LAYER_USES_${folder} ${fields} PARENT_SCOPE)
    endforeach()
    foreach(folder IN LISTS folders)
        foreach(used IN LISTS uses_${folder})
            if(used STREQUAL "*")
                continue()
            endif()
            if(NOT DEFINED layer_${used})
                message(FATAL_ERROR "WhLayers: ${folder} may include ${used}, which is not in the table")
            endif()
            if(layer_${used} GREATER layer_${folder})
                message(FATAL_ERROR "WhLayers: ${folder} (layer ${layer_${folder}}) may not list ${used} "
                                    "(layer ${layer_${used}}), which is above it")
            endif()
        endforeach()
    endforeach()
    # Longest first, so that the first match of a path is its folder.
    set(sorted "")
    foreach(folder IN LISTS folders)
        string(LENGTH "${folder}" length)
        math(EXPR key "1000 - ${length}")
        list(APPEND sorted "${key}|${folder}")
    endforeach()
    list(SORT sorted)
    list(TRANSFORM sorted REPLACE "^[0-9]+\\|" "")
    set(WH_LAYER_FOLDERS ${sorted} PARENT_SCOPE)
endfunction()

# The table folder (or engine/<module>) that holds a path relative to the root, or "" for none.
function(wh_layers_folder_of path out)
    if(path MATCHES "^engine/([^/]+)/")
        set(${out} "engine/${CMAKE_MATCH_1}" PARENT_SCOPE)
        return()
    endif()
    foreach(folder IN LISTS WH_LAYER_FOLDERS)
        string(FIND "${path}" "${folder}/" at)
        if(at EQUAL 0)
            set(${out} ${folder} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

# The 1-based line of the first occurrence of `text` in `file`.
function(wh_layers_line_of file text out)
    file(READ "${file}" content)
    string(FIND "${content}" "${text}" at)
    set(line 0)
    if(at GREATER_EQUAL 0)
        string(SUBSTRING "${content}" 0 ${at} before)
        string(REGEX REPLACE "[^\n]" "" newlines "${before}")
        string(LENGTH "${newlines}" count)
        math(EXPR line "${count} + 1")
    endif()
    set(${out} ${line} PARENT_SCOPE)
endfunction()

# Why `from` (the folder of a file) may not include `target` (the folder of an include path), or "".
function(wh_layers_fault from target out)
    set(${out} "" PARENT_SCOPE)
    if(target STREQUAL from)
        return()
    endif()
    if(from MATCHES "^engine/")
        if(NOT target MATCHES "^engine/")
            set(${out} "the engine includes no application or game folder" PARENT_SCOPE)
        elseif(from STREQUAL "engine/core")
            set(${out} "engine/core depends on nothing" PARENT_SCOPE)
        elseif(from STREQUAL "engine/ecs" AND NOT target STREQUAL "engine/core")
            set(${out} "engine/ecs depends only on engine/core" PARENT_SCOPE)
        endif()
        return()
    endif()
    if(target MATCHES "^engine/")
        return()
    endif()
    list(FIND WH_LAYER_USES_${from} "*" any)
    list(FIND WH_LAYER_USES_${from} "${target}" listed)
    if(any GREATER_EQUAL 0 OR listed GREATER_EQUAL 0)
        return()
    endif()
    set(a ${WH_LAYER_OF_${from}})
    set(b ${WH_LAYER_OF_${target}})
    if(b GREATER a)
        set(why "runs up the layer order")
    elseif(b EQUAL a)
        set(why "runs sideways")
    else()
        set(why "is not among the folders it may use")
    endif()
    set(${out} "${why}: ${from} (layer ${a}) may not include ${target} (layer ${b})" PARENT_SCOPE)
endfunction()

# Scans every .h and .cpp of the engine, the table's folders and tests/ under `root`; a fault ends
# configuration (or the script) with one line per offending include: file, line, include and rule.
function(wh_check_layers root)
    wh_layers_read_table()
    set(tops engine tests)
    foreach(folder IN LISTS WH_LAYER_FOLDERS)
        string(REGEX REPLACE "/.*" "" top "${folder}")
        list(APPEND tops ${top})
    endforeach()
    list(REMOVE_DUPLICATES tops)
    set(globs "")
    foreach(top IN LISTS tops)
        list(APPEND globs "${root}/${top}/*.h" "${root}/${top}/*.cpp")
    endforeach()
    file(GLOB_RECURSE files RELATIVE "${root}" ${globs})
    list(FILTER files EXCLUDE REGEX "(^|/)node_modules/|^tests/cmake/")
    list(SORT files)

    set(faults "")
    foreach(file IN LISTS files)
        set(path "${file}")
        set(isTest FALSE)
        if(path MATCHES "^tests/(.*)$")
            set(path "${CMAKE_MATCH_1}")
            set(isTest TRUE)
        elseif(path MATCHES "^web/tests/")
            set(isTest TRUE) # the browser tests' own program: web's rule, and tests/ support
        endif()
        wh_layers_folder_of("${path}" from)
        if(from STREQUAL "")
            continue() # shared test support and the like
        endif()
        file(STRINGS "${root}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(directive IN LISTS includes)
            if(NOT directive MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
                continue()
            endif()
            set(included "${CMAKE_MATCH_1}")
            set(why "")
            if(included MATCHES "${WH_GRAPHICS_HEADER_REGEX}")
                list(FIND WH_GRAPHICS_FOLDERS "${from}" graphics)
                if(graphics LESS 0)
                    set(why "only engine/platform and engine/render include graphics or browser headers")
                endif()
            elseif(included MATCHES "^tests/")
                if(NOT isTest)
                    set(why "only tests include tests/")
                endif()
            else()
                wh_layers_folder_of("${included}" target)
                if(NOT target STREQUAL "")
                    wh_layers_fault("${from}" "${target}" why)
                endif()
            endif()
            if(NOT why STREQUAL "")
                string(STRIP "${directive}" shown)
                wh_layers_line_of("${root}/${file}" "${shown}" line)
                list(APPEND faults "  ${file}:${line}: ${shown}: ${why}")
            endif()
        endforeach()
    endforeach()

    if(faults)
        list(LENGTH faults count)
        list(JOIN faults "\n" report)
        message(FATAL_ERROR "WhLayers: ${count} include(s) break the layer order (cmake/WhLayers.cmake):\n"
                            "${report}\n")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED WH_LAYER_ROOT)
        message(FATAL_ERROR "usage: cmake -DWH_LAYER_ROOT=<source tree> -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    get_filename_component(WH_LAYER_ROOT "${WH_LAYER_ROOT}" ABSOLUTE)
    wh_check_layers("${WH_LAYER_ROOT}")
    message(STATUS "WhLayers: ${WH_LAYER_ROOT} follows the layer order")
endif()
