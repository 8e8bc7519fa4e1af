# The project's own target helpers. Every folder lists its sources by name in its own
# CMakeLists.txt; pakkorin_check_sources() at the end of a folder's file fails the configure step
# when a .cpp in the folder belongs to no target, so a forgotten file is caught at once instead of
# silently left out of the build (or, for a test, out of the suite).

# Warnings for our own code only: third-party headers come in as system headers. With
# PAKKORIN_WERROR (set by CI) every warning fails the build.
set(PAKKORIN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
if(PAKKORIN_WERROR)
  list(APPEND PAKKORIN_WARNINGS -Werror)
endif()

# pakkorin_library(NAME [OBJECT] SOURCES file... [DEPS target...]): a static library (or an object
# library, whose objects, embedded resources included, are linked whole into each program that
# uses it) of our own code, with the repository root on the include path.
function(pakkorin_library name)
  cmake_parse_arguments(arg "OBJECT" "" "SOURCES;DEPS" ${ARGN})
  if(arg_OBJECT)
    add_library(${name} OBJECT ${arg_SOURCES})
  else()
    add_library(${name} STATIC ${arg_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${PAKKORIN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${arg_DEPS})
endfunction()

# pakkorin_program(NAME SOURCES file... [DEPS target...]): an executable of our own code.
# On Linux the C++ runtime is linked into the program: its calls are then bound when the program is
# linked instead of looked up by the loader at every start, which is a good part of a short run's
# time. The sanitizer builds keep the shared runtime, whose allocation functions the sanitizers
# replace.
function(pakkorin_program name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_compile_options(${name} PRIVATE ${PAKKORIN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${arg_DEPS})
  if(NOT WIN32 AND NOT PAKKORIN_SANITIZE AND NOT PAKKORIN_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# pakkorin_tests(NAME SOURCES file... DEPS target... [LABELS label...] [TIMEOUT s] [PREFIX p]):
# one GoogleTest program; every case becomes its own ctest test so that `ctest -j` spreads them
# over the cores. Test code may use C-style casts on byte buffers.
function(pakkorin_tests name)
  cmake_parse_arguments(arg "" "TIMEOUT;PREFIX" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_compile_options(${name} PRIVATE ${PAKKORIN_WARNINGS} -Wno-old-style-cast)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE PAKKORIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${arg_DEPS} GTest::gtest GTest::gtest_main)
  set(properties TIMEOUT ${arg_TIMEOUT})
  if(arg_LABELS)
    list(APPEND properties LABELS "${arg_LABELS}")
  endif()
  set(prefix)
  if(arg_PREFIX)
    set(prefix TEST_PREFIX ${arg_PREFIX})
  endif()
  # A cross-built test program lists its cases when the suite runs, through the emulator and in
  # the suite's environment (tools/windows/test.sh's Wine prefix), not while it is built.
  set(discovery)
  if(CMAKE_CROSSCOMPILING)
    set(discovery DISCOVERY_MODE PRE_TEST)
  endif()
  gtest_discover_tests(${name} ${prefix} ${discovery} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# pakkorin_check_sources([SUBDIRS dir...] [IGNORE file...]): every .cpp in this folder (and in the
# named subfolders) must be a source of a target defined in this folder, or be named in IGNORE
# (files built only in some configurations).
function(pakkorin_check_sources)
  cmake_parse_arguments(arg "" "" "SUBDIRS;IGNORE" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(patterns ${dir}/*.cpp)
  foreach(sub ${arg_SUBDIRS})
    list(APPEND patterns ${dir}/${sub}/*.cpp)
  endforeach()
  file(GLOB present CONFIGURE_DEPENDS ${patterns})
  set(listed)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(srcs ${t} SOURCES)
    if(srcs)
      foreach(s ${srcs})
        get_filename_component(abs "${s}" ABSOLUTE BASE_DIR ${dir})
        list(APPEND listed ${abs})
      endforeach()
    endif()
  endforeach()
  foreach(s ${arg_IGNORE})
    get_filename_component(abs "${s}" ABSOLUTE BASE_DIR ${dir})
    list(APPEND listed ${abs})
  endforeach()
  set(missing)
  foreach(f ${present})
    if(NOT f IN_LIST listed)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
      list(APPEND missing ${rel})
    endif()
  endforeach()
  if(missing)
    file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${dir}/CMakeLists.txt)
    list(JOIN missing "\n  " text)
    message(SEND_ERROR "These sources are in no target; add each to its list in ${here}:\n  ${text}")
  endif()
endfunction()
