# One library target a subsystem folder, one test executable a test folder.

# Warnings for the project's own code only.
function(bingo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
  # GCC 12 at -O3 (Release) reports std::string copies as overlapping (-Wrestrict) where they are not.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()

# bingo_add_module(<name> [LINKS <targets...>])
# Builds every .cpp under src/<name>/ into the static library bingo_<name>; headers are included as
# "<name>/Path/File.h" from src/.
function(bingo_add_module name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(bingo_${name} STATIC ${sources})
  target_include_directories(bingo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(bingo_${name} PUBLIC ${ARG_LINKS})
  # The modules that use the application object's statics depend on each other; let the linker see the
  # cycle often enough to resolve every symbol whatever order the objects are pulled in.
  set_target_properties(bingo_${name} PROPERTIES LINK_INTERFACE_MULTIPLICITY 4)
  bingo_warnings(bingo_${name})
endfunction()

# bingo_add_tests(<subsystem> [LINKS <targets...>])
# Builds every .cpp under tests/<subsystem>/ into bingo_<subsystem>_tests; each test case runs in its own
# process and carries the subsystem's label.
function(bingo_add_tests name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(bingo_${name}_tests ${sources})
  target_link_libraries(bingo_${name}_tests PRIVATE bingo_${name} bingo_test_support ${ARG_LINKS}
    GTest::gtest GTest::gtest_main)
  target_compile_definitions(bingo_${name}_tests PRIVATE
    BINGO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" BINGO_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  bingo_warnings(bingo_${name}_tests)
  gtest_discover_tests(bingo_${name}_tests
    PROPERTIES LABELS ${name} ENVIRONMENT "BINGO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
