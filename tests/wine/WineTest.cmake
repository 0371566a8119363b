# glimmet_wine_test(TARGET LABEL [TIME_LIMIT SECONDS] [SESSION NAME])
# Registers every TEST/TEST_F/TEST_P of the cross-built GoogleTest binary TARGET as its own ctest test, named
# LABEL.Suite.Name and labelled LABEL, that runs under Wine through run.sh in the session of the glimmet_wine fixture.
# The tests share one display and one prefix, so they hold the glimmet_wine lock and run one at a time; native tests
# stay parallel. run.sh ends a test after TIME_LIMIT seconds (default GLIMMET_WINE_TIME_LIMIT) times the
# GLIMMET_TIMEOUT_SCALE of the run; ctest's own timeout is a backstop above that for a scale up to 5. SESSION NAME runs the tests in another session (fixture glimmet_wine_NAME, state folder
# wine-NAME), such as the two-monitor one.
include_guard(GLOBAL)
include(GoogleTest)

set(GLIMMET_WINE_TIME_LIMIT 60 CACHE STRING "Seconds a test under Wine may run before the harness ends it")
set(GLIMMET_WINE_STATE_DIR ${CMAKE_BINARY_DIR}/wine CACHE INTERNAL "State folder of the Wine test session")

# glimmet_wine_rerun(TARGET LABEL SESSION NAME [TIME_LIMIT SECONDS] [FIXTURES F...] [LOCKS L...] TESTS Suite.Name...)
# Registers the named tests of TARGET once more, as LABEL.Suite.Name, in another session (fixture
# glimmet_wine_NAME, state folder wine-NAME), also requiring FIXTURES and holding LOCKS besides that session's lock.
function(glimmet_wine_rerun target label)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "SESSION;TIME_LIMIT" "FIXTURES;LOCKS;TESTS")
    if(arg_UNPARSED_ARGUMENTS OR NOT arg_SESSION OR NOT arg_TESTS)
        message(FATAL_ERROR "glimmet_wine_rerun: needs SESSION and TESTS")
    endif()
    if(NOT arg_TIME_LIMIT)
        set(arg_TIME_LIMIT ${GLIMMET_WINE_TIME_LIMIT})
    endif()
    math(EXPR ctest_timeout "${arg_TIME_LIMIT} * 5 + 30")
    foreach(test ${arg_TESTS})
        add_test(NAME ${label}.${test}
            COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run.sh ${GLIMMET_WINE_STATE_DIR}-${arg_SESSION}
                    ${arg_TIME_LIMIT} $<TARGET_FILE:${target}> --gtest_filter=${test})
        set_tests_properties(${label}.${test} PROPERTIES
            LABELS ${label}
            FIXTURES_REQUIRED "glimmet_wine_${arg_SESSION};${arg_FIXTURES}"
            RESOURCE_LOCK "glimmet_wine_${arg_SESSION};${arg_LOCKS}"
            TIMEOUT ${ctest_timeout}
            SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endforeach()
endfunction()

function(glimmet_wine_test target label)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIME_LIMIT;SESSION" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "glimmet_wine_test: unexpected arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_TIME_LIMIT)
        set(arg_TIME_LIMIT ${GLIMMET_WINE_TIME_LIMIT})
    endif()
    math(EXPR ctest_timeout "${arg_TIME_LIMIT} * 5 + 30")
    set(state_dir ${GLIMMET_WINE_STATE_DIR})
    set(fixture glimmet_wine)
    if(arg_SESSION)
        set(state_dir ${GLIMMET_WINE_STATE_DIR}-${arg_SESSION})
        set(fixture glimmet_wine_${arg_SESSION})
    endif()

    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
        bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run.sh ${state_dir} ${arg_TIME_LIMIT})
    gtest_add_tests(TARGET ${target} TEST_PREFIX ${label}. TEST_LIST tests)
    if(NOT tests)
        message(FATAL_ERROR "glimmet_wine_test: no tests found in the sources of ${target}")
    endif()
    set_tests_properties(${tests} PROPERTIES
        LABELS ${label}
        FIXTURES_REQUIRED ${fixture}
        RESOURCE_LOCK ${fixture}
        TIMEOUT ${ctest_timeout}
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    # A source file names the harness fixtures its tests need in a line "// Test fixtures: NAME... (why)", and each of its
    # tests requires them: a new suite asks for what it uses instead of matching a list of suite names.
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(STRINGS ${path} declared REGEX "^// Test fixtures: ")
        if(NOT declared)
            continue()
        endif()
        string(REGEX REPLACE "^// Test fixtures: ([^(]*).*" "\\1" needed "${declared}")
        separate_arguments(needed)
        file(STRINGS ${path} defined REGEX "^TEST(_F)?\\([A-Za-z0-9_]+, *[A-Za-z0-9_]+\\)")
        foreach(line ${defined})
            string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\).*" "\\2.\\3" name "${line}")
            set_property(TEST ${label}.${name} APPEND PROPERTY FIXTURES_REQUIRED ${needed})
        endforeach()
    endforeach()
endfunction()
