# One library target a layer, one test executable a test folder.

# The layers bottom up, in the order of the README's layout table (tools/check-layers.py checks the
# includes against that table). Each module links every module built before it, so no library ever
# needs one above it.
set(BINGO_LAYERS engine base config services net content lua ui startup hall room accounts debug bind)
set_property(GLOBAL PROPERTY BINGO_BUILT_MODULES "")

# Warnings for the project's own code only.
function(bingo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
  # clang warns of a class declared once as struct (it matters to another platform's ABI only).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wno-error=mismatched-tags)
  endif()
  # GCC 12 at -O3 (Release) reports std::string concatenations as overlapping copies inside libstdc++
  # (-Wrestrict) where they are not: a known false alarm of that compiler (GCC bug 105651), fixed in 13.
  # It stays a warning there; every other warning is an error.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()

# bingo_add_module(<name> [LINKS <targets...>] [EXCLUDE <subfolders...>])
# Builds every .cpp under the current folder (but the excluded subfolders) into the static library
# bingo_<name>, linked to every module below it; headers are included as "<folder>/File.h" from src/.
function(bingo_add_module name)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  add_library(bingo_${name} STATIC ${sources})
  target_include_directories(bingo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  get_property(below GLOBAL PROPERTY BINGO_BUILT_MODULES)
  target_link_libraries(bingo_${name} PUBLIC ${below} ${ARG_LINKS})
  set_property(GLOBAL APPEND PROPERTY BINGO_BUILT_MODULES bingo_${name})
  bingo_warnings(bingo_${name})
endfunction()

# bingo_add_tests(<folder> [LABEL <label>] [MODULE <module>] [LINKS <targets...>] [EXCLUDE <subfolders...>])
# Builds every .cpp under tests/<folder>/ into bingo_<folder>_tests, linked to its module (default: the
# folder's name) and so to what lies below it; each test case runs in its own process and carries the
# subsystem's label (default: the folder's name).
function(bingo_add_tests name)
  cmake_parse_arguments(ARG "" "LABEL;MODULE" "LINKS;EXCLUDE" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${name})
  endif()
  if(NOT ARG_MODULE)
    set(ARG_MODULE ${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  add_executable(bingo_${name}_tests ${sources})
  target_link_libraries(bingo_${name}_tests PRIVATE bingo_${ARG_MODULE} bingo_test_support ${ARG_LINKS}
    GTest::gtest GTest::gtest_main)
  target_compile_definitions(bingo_${name}_tests PRIVATE
    BINGO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" BINGO_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  bingo_warnings(bingo_${name}_tests)
  gtest_discover_tests(bingo_${name}_tests
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "BINGO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
