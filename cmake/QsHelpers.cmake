# Shared build settings and the helpers every component uses.

# Warnings and sanitizers apply to our own targets only.
add_library(qs_build_flags INTERFACE)
target_compile_options(qs_build_flags INTERFACE -Wall -Wextra)
if(QS_SANITIZE)
  target_compile_options(qs_build_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qs_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# Include roots: "Base/String.h", "Layers/PaintColor.h", "Brushes/...", "native/Types.h".
set(QS_INCLUDE_ROOTS
  ${PROJECT_SOURCE_DIR}/Components
  ${PROJECT_SOURCE_DIR}/Engine
  ${PROJECT_SOURCE_DIR})

# qs_add_library(<target> [DEPS <targets>...])
# Builds every .cpp in the calling folder and its subfolders (tests/ excluded) into one static library.
function(qs_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${QS_INCLUDE_ROOTS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE qs_build_flags)
endfunction()

# qs_add_test(<name> LABEL <label> SOURCES <files>... [LIBS <targets>...] [ENV <VAR=value>...])
# One GoogleTest program registered with ctest under the component's label. Every test runs with its
# per-user folders inside the build tree, headless, and under a comma-decimal locale.
function(qs_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main qs_build_flags)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home}/data ${home}/config ${home}/runtime ${home}/tmp)
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABEL}"
    TIMEOUT 300
    ENVIRONMENT "HOME=${home};XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/runtime;TMPDIR=${home}/tmp;QT_QPA_PLATFORM=offscreen;LC_ALL=de_DE.UTF-8;${ARG_ENV}")
endfunction()

# qs_add_benchmark(<name> SOURCES <files>... [LIBS <targets>...])
function(qs_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark qs_build_flags)
endfunction()
