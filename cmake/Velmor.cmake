# Shared CMake helpers of the project.

# Sources of a folder tree, picked up automatically so new files need no list edits. Folders named
# `plugin` are left out: they hold module plugins, built on their own.
function(velmor_glob_sources out_var)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.h ${dir}/*.hpp)
    list(FILTER found EXCLUDE REGEX "/plugin/")
    list(APPEND files ${found})
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

function(velmor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Adds every immediate sub-folder of `dir` that has a CMakeLists.txt.
function(velmor_add_subfolders dir)
  file(GLOB children RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(sub ${child} DIRECTORY)
    add_subdirectory(${dir}/${sub})
  endforeach()
endfunction()

# A program of the sanitizer build gets the sized delete that lets Qt WebEngine's own
# new-delete type mismatches through (cmake/sanitizer/ForeignDeleteMismatch.cpp).
function(velmor_sanitized_program target)
  if(VELMOR_SANITIZE)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:velmor_sanitizer_hooks>)
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
  endif()
endfunction()

# velmor_add_test(name SOURCES a.cpp ... LABELS l1 ... [LIBS ...] [TIMEOUT s])
# One QtTest executable registered with CTest: offscreen, no stack dumper, Shanghai time,
# its own data root (wiped by the test's main at start), and a time limit.
function(velmor_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LABELS;LIBS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE velmor_testsupport Qt6::Test ${T_LIBS})
  velmor_warnings(${name})
  velmor_sanitized_program(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(root ${CMAKE_BINARY_DIR}/test-data/${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_DISABLE_STACK_DUMP=1;TZ=Asia/Shanghai;LANG=C.UTF-8;LC_ALL=C.UTF-8;VELMOR_TEST_DATA_ROOT=${root};QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu;QTWEBENGINE_DISABLE_SANDBOX=1;${VELMOR_SANITIZER_ENV};${T_ENV}")
endfunction()

# Every folder below the given ones (but `plugin` folders) becomes a public include folder: headers
# are included by their bare name (class names are unique across the program).
function(velmor_include_tree target)
  set(dirs)
  foreach(dir IN LISTS ARGN)
    list(APPEND dirs ${dir})
    file(GLOB_RECURSE entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/*)
    foreach(e IN LISTS entries)
      if(IS_DIRECTORY ${e} AND NOT e MATCHES "/plugin(/|$)")
        list(APPEND dirs ${e})
      endif()
    endforeach()
  endforeach()
  target_include_directories(${target} PUBLIC ${dirs})
endfunction()

# velmor_add_module_plugin(name SOURCES a.cpp ... LIBS Qt6::X ...)
# A plugin library of our own (see ModulePlugin.h): linked with Qt only, written to
# lib/velmor-plugins/<name>.so and built with the platform layer that opens it.
function(velmor_add_module_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/velmor-plugins)
  target_include_directories(${name} PRIVATE ${P_INCLUDES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  velmor_warnings(${name})
  add_dependencies(velmor_platform ${name})
endfunction()
