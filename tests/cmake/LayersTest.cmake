# Runs the layer check over the clean fixture tree (it must pass), then over copies of it with one planted
# include each (each must fail, naming the file, the line and the include).
#   cmake -DWH_CHECK=<WhLayers.cmake> -DWH_FIXTURE=<clean tree> -DWH_WORK=<scratch folder> -P LayersTest.cmake
cmake_minimum_required(VERSION 3.22)

function(run_check root result output)
    execute_process(COMMAND "${CMAKE_COMMAND}" -DWH_LAYER_ROOT=${root} -P "${WH_CHECK}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${result} ${code} PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

set(failures "")
run_check("${WH_FIXTURE}" code out)
if(NOT code EQUAL 0)
    list(APPEND failures "the clean fixture fails:\n${out}")
endif()

# file of the planted include | the include | what the report must say about it
set(cases
    "levels/Planted.cpp|#include \"flow/States.h\"|runs up the layer order: levels (layer 3) may not include flow (layer 4)"
    "game/core/Planted.h|#include \"game/Provider.h\"|runs up the layer order: game/core (layer 2) may not include game (layer 7)"
    "app/Planted.cpp|#include \"game/core/Config.h\"|runs up the layer order: app (layer 1) may not include game/core"
    "flow/Planted.cpp|#include \"game/run/Move.h\"|runs up the layer order: flow (layer 4) may not include game/run"
    "services/Planted.cpp|#include \"levels/Spawner.h\"|runs sideways: services (layer 3) may not include levels (layer 3)"
    "game/run/Planted.cpp|#include \"game/hazards/Hit.h\"|runs sideways: game/run (layer 6) may not include game/hazards"
    "tests/levels/PlantedTest.cpp|#include \"flow/States.h\"|runs up the layer order: levels (layer 3) may not include flow (layer 4)"
    "engine/scene/Planted.cpp|#include \"app/Container.h\"|the engine includes no application or game folder"
    "engine/core/Planted.cpp|#include \"engine/ecs/Ecs.h\"|engine/core depends on nothing"
    "engine/ecs/Planted.cpp|#include \"engine/scene/Scene.h\"|engine/ecs depends only on engine/core"
    "engine/scene/Planted.cpp|#include <GLES3/gl3.h>|only engine/platform and engine/render include"
    "web/Planted.cpp|#include <emscripten.h>|only engine/platform and engine/render include"
    "flow/Planted.cpp|#include \"tests/support/Helper.h\"|only tests include tests/")

set(index 0)
foreach(row IN LISTS cases)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 file)
    list(GET fields 1 include)
    list(GET fields 2 expected)
    math(EXPR index "${index} + 1")
    set(root "${WH_WORK}/case${index}")
    file(REMOVE_RECURSE "${root}")
    file(COPY "${WH_FIXTURE}/" DESTINATION "${root}")
    file(WRITE "${root}/${file}" "// A planted fault.\n${include}\n")
    run_check("${root}" code out)
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}") # the report may be wrapped
    set(where "${file}:2: ${include}: ${expected}")
    if(code EQUAL 0)
        list(APPEND failures "${file} (${include}) passed the check")
    else()
        string(FIND "${flat}" "${where}" at)
        if(at LESS 0)
            list(APPEND failures "${file} (${include}): the report lacks \"${where}\":\n${out}")
        endif()
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n" report)
    message(FATAL_ERROR "${report}")
endif()
list(LENGTH cases count)
message(STATUS "the clean fixture passes; ${count} planted includes fail as they should")
