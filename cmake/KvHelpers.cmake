# Build helpers shared by every folder: warnings, sanitizers, and the
# one-test-program-per-library convention.

add_compile_options(-Wall -Wextra)
# Programs and shared libraries keep their debug information compressed: the test,
# bench and fuzz-replay programs each carry most of the tree, and a build folder with
# them all uncompressed is several times the size of the rest.
add_link_options(-Wl,--compress-debug-sections=zlib)
if(KV_SANITIZE)
  # float-cast-overflow is not in gcc's default undefined-behaviour set: a number
  # converted past the range of its integer type (a NaN angle, a huge coordinate
  # read from a file) must stop the tests as it stops the fuzzers.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# kv_add_library(<target> <sources>...): a subsystem's static library, linked -fPIC
# so that shared deliverables can take it. Its folder is its public include root.
function(kv_add_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# kv_link_runtime_in(<programs>...): conversion programs, each run as a process of
# its own per file, take the C++ library and the compiler's support library linked
# in: a start binds none of their symbols. The shared C++ library every program
# names first leaves the folder's linker flags too (it would still be loaded): the
# flags a folder ends with are those of all its programs, so call this after the
# folder's tests' subfolders are added, which keep it. A macro for that reason.
# Not under the sanitizers, whose runtime takes the shared library.
macro(kv_link_runtime_in)
  if(NOT KV_SANITIZE)
    string(REPLACE "${KV_CXX_LIBRARY_FIRST}" "" CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS}")
    foreach(kv_program ${ARGN})
      target_link_options(${kv_program} PRIVATE -static-libstdc++ -static-libgcc)
    endforeach()
  endif()
endmacro()

# kv_add_tests(<target> SOURCES <files>... LIBS <libs>...): the test program of a
# library, registered test by test with CTest. Tests find their fixtures through
# KV_TEST_DATA (the tests/data folder beside them) and built programs through
# KV_BIN_DIR.
function(kv_add_tests target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # The helpers every test program may share (command output, a private X server).
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/sdk/tests)
  target_compile_definitions(${target} PRIVATE
    KV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    KV_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KV_BIN_DIR=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endfunction()

# kv_add_bench(<name> LIBS <libs>...): the Google Benchmark program bench/<name>.cpp,
# built by the normal build into build/bench and run by hand.
function(kv_add_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  if(NOT EXISTS ${src})
    return()
  endif()
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# kv_needs_programs(<target> <program>...): the target (a test or bench program that
# runs the programs) is built after them. The programs may be defined in folders added
# later, so the links are made once the whole tree is read; a program this build does
# not make is passed over.
function(kv_needs_programs target)
  foreach(prog ${ARGN})
    # A deferred call reads its arguments when it runs: the names go in as text now.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _kv_depend_if_made [[${target}]] [[${prog}]])")
  endforeach()
endfunction()
function(_kv_depend_if_made target prog)
  if(TARGET ${prog})
    add_dependencies(${target} ${prog})
  endif()
endfunction()

# kv_loaded_by(<loader> <libraries>...): libraries that <loader> loads at run time (an
# add-in, a filter library, a stand-in a test loads by name) and the static ones they
# are built from. Their calls of the loader's own functions are bound when it loads
# them, so they link none of its libraries yet include their headers: the layer check
# takes the libraries <loader> links as theirs. It reads the pairs from the build
# tree's loaded-by.txt, written once every folder is read.
function(kv_loaded_by loader)
  set_property(TARGET ${ARGN} PROPERTY KV_LOADED_BY ${loader})
  set_property(GLOBAL APPEND PROPERTY KV_LOAD_BOUND ${ARGN})
endfunction()
function(_kv_write_loaded_by)
  get_property(libraries GLOBAL PROPERTY KV_LOAD_BOUND)
  set(text "")
  foreach(lib IN LISTS libraries)
    string(APPEND text "${lib} $<TARGET_PROPERTY:${lib},KV_LOADED_BY>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/loaded-by.txt CONTENT "${text}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _kv_write_loaded_by)

# kv_floor(<folders>...): the next floor of the tree, bottom up: the folders (from the
# top of the source tree, or whole paths) that stand on it. A source in a folder of one
# floor includes no header from a folder of a higher one; the layer check reads the
# floors from the build tree's floors.txt, one line a floor, written once every folder
# is read. A folder inside one named stands on that one's floor unless it is named too.
function(kv_floor)
  set(line "")
  foreach(folder IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    string(REGEX REPLACE "/$" "" path "${path}")
    string(APPEND line " ${path}")
  endforeach()
  string(STRIP "${line}" line)
  set_property(GLOBAL APPEND PROPERTY KV_FLOORS "${line}")
endfunction()
function(_kv_write_floors)
  get_property(floors GLOBAL PROPERTY KV_FLOORS)
  set(text "")
  foreach(floor IN LISTS floors)
    string(APPEND text "${floor}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/floors.txt CONTENT "${text}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _kv_write_floors)
