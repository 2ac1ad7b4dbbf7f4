# Helpers that give every module the same shape: one static library per folder, one test
# executable per test folder, labelled with the folder's name.

set(TNK_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# Adds a source folder and its test folder when they exist yet.
function(tnk_add_folder source_dir name)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${source_dir}/CMakeLists.txt)
        add_subdirectory(${source_dir})
    endif()
    if(TNK_TESTS AND EXISTS ${PROJECT_SOURCE_DIR}/tests/${name}/CMakeLists.txt)
        add_subdirectory(tests/${name} ${CMAKE_BINARY_DIR}/tests/${name})
    endif()
endfunction()

# tnk_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
function(tnk_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src/lib ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${TNK_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tnk_test(<name> LABEL <label> SOURCES ... [DEPS ...])
# The test finds its fixtures through TNK_TEST_DIR (its own folder) and the shipped data
# through TNK_SOURCE_DIR.
set(TNK_LIB_LABELS base toolkit runtime platform chess pgn fluent net pdf)
function(tnk_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${TNK_WARNINGS})
    target_compile_definitions(${name} PRIVATE
        TNK_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}" TNK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TNK_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    # One label per test: the discovery script cannot carry a list. The sanitizer run selects
    # the libraries' labels with a pattern (scripts/test.sh).
    if(ARG_LABEL IN_LIST TNK_LIB_LABELS)
        add_dependencies(lib_tests ${name})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${ARG_LABEL}
        ENVIRONMENT SDL_AUDIODRIVER=dummy)
endfunction()
