# Build helpers: folder libraries, tests, benchmarks and fuzz targets.

# Behaviour-relevant flags: 32-bit wrap-around and single-precision steps
# without fused multiply-add are part of how the game computes.
add_compile_options(-fwrapv -ffp-contract=off -Wall -Wextra)
if(QUARN_WERROR)
  add_compile_options(-Werror)
endif()
if(QUARN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUARN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A static library from every .cpp below DIR (its backend folders included).
# A folder without sources yet becomes an empty interface library.
function(quarn_folder_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${dir}/${ex})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::SQLITE3 Threads::Threads)
    if(NOT name STREQUAL "datakit_lib")
      set_property(GLOBAL APPEND PROPERTY QUARN_STATIC_LIBS ${name})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  endif()
endfunction()

# Every tests/**/NAME_test.cpp is one test program linked with everything.
# A test folder with its own CMakeLists.txt builds its programs itself
# (tests that supply their own doubles of some modules do that).
function(quarn_tests dir)
  file(GLOB_RECURSE custom CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  set(custom_dirs "")
  foreach(c ${custom})
    get_filename_component(d ${c} DIRECTORY)
    list(APPEND custom_dirs ${d})
    add_subdirectory(${d})
  endforeach()
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(d ${t} DIRECTORY)
    if(d IN_LIST custom_dirs)
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/${dir} ${t})
    string(REGEX REPLACE "\\.cpp$" "" rel ${rel})
    string(REPLACE "/" "_" target ${rel})
    quarn_add_test(${target} ${t})
    target_link_libraries(${target} PRIVATE datakit_lib quarn_libs)
  endforeach()
endfunction()

# One GoogleTest program; callers add what it links beyond gtest. SERIAL runs
# its tests alone, for tests that measure time or need the display's focus.
function(quarn_add_test target)
  cmake_parse_arguments(ARG "SERIAL" "" "" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  # Test discovery keeps only the first entry of a list-valued ENVIRONMENT,
  # so the source folder reaches the tests as a compile definition instead.
  target_compile_definitions(${target} PRIVATE QUARN_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QUARN_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}" RUN_SERIAL ${serial})
endfunction()

function(quarn_benchmarks dir)
  file(GLOB_RECURSE benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_bench.cpp)
  foreach(b ${benches})
    get_filename_component(name ${b} NAME_WE)
    add_executable(${name} ${b})
    target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main datakit_lib quarn_libs)
  endforeach()
endfunction()

function(quarn_fuzz_targets dir)
  file(GLOB_RECURSE targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_fuzz.cpp)
  foreach(f ${targets})
    get_filename_component(name ${f} NAME_WE)
    add_executable(${name} ${f})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE datakit_lib quarn_libs)
  endforeach()
endfunction()
