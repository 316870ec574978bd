# Runs the link-cycle check over small graphs in the form `cmake --graphviz` writes: each with a cycle
# must fail and name the libraries on it; each without one must pass.
#   cmake -DWH_CHECK=<WhLinkCycles.cmake> -DWH_WORK=<scratch folder> -P LinkCyclesTest.cmake
cmake_minimum_required(VERSION 3.22)

# name | links "from>to" (libraries not named wh_ are outside the project) | expected: "pass" or the cycle
set(cases
    "chain|wh_app>wh_core wh_levels>wh_app wh_flow>wh_levels wh_game>wh_flow wh_game>wh_core|pass"
    "diamond|wh_b>wh_a wh_c>wh_a wh_d>wh_b wh_d>wh_c|pass"
    "outside|wh_a>glfw glfw>wh_a|pass"
    "loop|wh_game>wh_flow wh_flow>wh_levels wh_levels>wh_game wh_game>wh_core|wh_flow wh_game wh_levels"
    "pair|wh_a>wh_b wh_b>wh_a wh_c>wh_a|wh_a wh_b"
    "self|wh_a>wh_a|wh_a links itself")

set(failures "")
foreach(row IN LISTS cases)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 links)
    list(GET fields 2 expected)
    separate_arguments(links)
    set(ids "")
    set(text "digraph \"${name}\" {\n")
    foreach(link IN LISTS links)
        string(REPLACE ">" ";" ends "${link}")
        foreach(lib IN LISTS ends)
            list(FIND ids ${lib} id)
            if(id LESS 0)
                list(LENGTH ids id)
                list(APPEND ids ${lib})
                string(APPEND text "    \"node${id}\" [ label = \"${lib}\", shape = octagon ];\n")
            endif()
        endforeach()
        list(GET ends 0 from)
        list(GET ends 1 to)
        list(FIND ids ${from} a)
        list(FIND ids ${to} b)
        string(APPEND text "    \"node${a}\" -> \"node${b}\"  // ${from} -> ${to}\n")
    endforeach()
    string(APPEND text "}\n")
    file(WRITE "${WH_WORK}/${name}.dot" "${text}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -DWH_DOT=${WH_WORK}/${name}.dot -P "${WH_CHECK}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
    if(expected STREQUAL "pass")
        if(NOT code EQUAL 0)
            list(APPEND failures "${name}: failed without a cycle:\n${out}")
        endif()
    elseif(code EQUAL 0)
        list(APPEND failures "${name}: passed with a cycle")
    else()
        string(FIND "${flat}" "${expected}" at)
        if(at LESS 0)
            list(APPEND failures "${name}: the report lacks \"${expected}\":\n${out}")
        endif()
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n" report)
    message(FATAL_ERROR "${report}")
endif()
