# Shared build settings and the helpers every component uses.

# Warnings and sanitizers apply to our own targets only.
add_library(qs_build_flags INTERFACE)
target_compile_options(qs_build_flags INTERFACE -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC collects its own heap from 128 MB on, and a unity unit of a library or a test program grows to
  # several hundred: each collection walks it all and hands pages back that the next ones fault in again.
  # Collecting only beyond 1 GB leaves most units uncollected: 6 % less compile time over nine large units
  # (alternating runs on one core), for a peak a fifth to a quarter higher.
  target_compile_options(qs_build_flags INTERFACE --param=ggc-min-heapsize=1048576)
endif()
if(QS_SANITIZE STREQUAL "thread")
  target_compile_options(qs_build_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(qs_build_flags INTERFACE -fsanitize=thread)
elseif(QS_SANITIZE)
  # Three of UBSan's checks run on every pointer use and make the sanitized libraries compile a third
  # slower for little the address checks miss: a null dereference is AddressSanitizer's own report, a
  # pointer moved out of its object is reported where it is read or written, and a misaligned access is
  # no fault on the processors we build for. The dynamic-type check (vptr) stays: nothing else sees a
  # wrong downcast.
  target_compile_options(qs_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize=null,alignment,pointer-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(qs_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(QS_SANITIZE)
  # The sanitizers' own recommended level: compiles a fifth faster than -O2 and keeps reports exact.
  target_compile_options(qs_build_flags INTERFACE -O1)
  # Line tables only, whatever the build type: enough for the reports' stack traces; full debug
  # information makes the sanitized build compile and link slower.
  target_compile_options(qs_build_flags INTERFACE -g1)
endif()

# Mesa unloads its software driver when the last display closes, and what the driver still held is then
# referenced by nothing the leak check can see (nor name: its frames are gone with it). Loaded first and so
# never unloaded, the driver keeps its memory reachable and the OpenGL runs check our code for leaks too.
find_file(QS_MESA_SOFTWARE_DRIVER swrast_dri.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri
  NO_DEFAULT_PATH)
# What the other libraries of those runs keep to the end is suppressed by name (tests/xvfb-lsan.supp).
set(QS_XVFB_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/xvfb-lsan.supp)
if(NOT QS_SANITIZE OR QS_SANITIZE STREQUAL "thread")
  set(QS_XVFB_LEAK_ENV "")
elseif(QS_MESA_SOFTWARE_DRIVER)
  set(QS_XVFB_LEAK_ENV LD_PRELOAD=${QS_MESA_SOFTWARE_DRIVER} ASAN_OPTIONS=verify_asan_link_order=0
    LSAN_OPTIONS=suppressions=${QS_XVFB_LSAN_SUPPRESSIONS})
else()
  set(QS_XVFB_LEAK_ENV ASAN_OPTIONS=detect_leaks=0)
endif()

# Test code compiles without optimisation (the libraries it tests keep theirs): it builds in half the
# time, most of all under the sanitizers, and runs its checks about as fast. Linked after qs_build_flags,
# so this level wins.
add_library(qs_test_flags INTERFACE)
target_compile_options(qs_test_flags INTERFACE -O0)
if(QS_SANITIZE AND NOT QS_SANITIZE STREQUAL "thread")
  # The dynamic-type check doubles, with the three pointer checks the libraries leave out, the size and
  # the compile time of a test unit, and in test code it only checks the tests' own fixtures: the
  # libraries under test keep it.
  target_compile_options(qs_test_flags INTERFACE -fno-sanitize=vptr)
endif()

# One precompiled header of GoogleTest for every test program. Off by default: in groups of sixteen files
# a cold build of the test programs took as much user time with it and more system time (every test object
# maps the 86 MB header), so it saved nothing. CI, which compiles each program as one group, turns it on:
# there it spares each program's unit the second and a half GoogleTest's header takes to parse. GoogleMock
# is used by no test.
option(QS_TEST_PCH "Compile the test programs with one precompiled header of GoogleTest" OFF)
if(QS_TEST_PCH)
  # Every program that links Qt has position-independent code; the others get it too, so that the one
  # header fits them all.
  target_compile_options(qs_test_flags INTERFACE -fPIC)
endif()

# The precompiled headers the test programs reuse, each built by a program of its own that runs nothing,
# with the flags of every test program: qs_test_pch holds GoogleTest's header. qs_test_pch_qt is for the
# test programs whose files include Qt's headers themselves (two in three, and a Qt widget header is a
# second or two of every such unit when each program is one group): GoogleTest and the Qt headers most of
# them include. The others keep the first: Qt's keyword macros (emit, slots) would rewrite the names of
# code that never meant them. That header is built with Qt Core's definitions only (QT_NO_DEBUG changes
# what Qt's headers declare), which every program built against Qt has: a definition the header was built
# with and a program lacks would make it unusable there.
set(QS_TEST_PCH_QT_HEADERS
  <QtCore/QCoreApplication> <QtCore/QEvent> <QtCore/QList> <QtCore/QMargins> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QRect> <QtCore/QSize> <QtCore/QSizeF> <QtCore/QString> <QtCore/QThreadPool>
  <QtCore/QTimer> <QtGui/QColor> <QtGui/QImage> <QtGui/QPixmap> <QtGui/QTransform>
  <QtWidgets/QApplication> <QtWidgets/QWidget>)
function(qs_test_pch_program target)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  if(TARGET ${target})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/${target}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE GTest::gtest ${ARG_LIBS} qs_build_flags qs_test_flags)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${ARG_HEADERS})
  qs_test_pch_launcher(${target})
endfunction()

# The libraries whose files include Qt's headers (half of them; each is one unit in CI, where Qt's headers
# are a second to several of its compile) share one precompiled header of the Qt headers most of them
# include, built with the libraries' own flags and Qt Core's definitions (as the test programs' header).
# Off by default, as that one. A library that defines QT_NO_EMIT parses the headers itself.
option(QS_LIB_PCH "Compile the libraries that include Qt's headers with one precompiled header of them" OFF)
function(qs_lib_pch_library)
  if(TARGET qs_lib_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/qs_lib_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Only the precompiled header of this library is used.\n")
  add_library(qs_lib_pch STATIC ${source})
  target_link_libraries(qs_lib_pch PRIVATE Qt6::Core qs_build_flags)
  target_precompile_headers(qs_lib_pch PRIVATE
    <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QEvent> <QtCore/QFileInfo> <QtCore/QList>
    <QtCore/QObject> <QtCore/QPointer> <QtCore/QRect> <QtCore/QSize> <QtCore/QSizeF> <QtCore/QString>
    <QtCore/QTimer> <QtGui/QGuiApplication> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap> <QtGui/QScreen>
    <QtGui/QTransform> <QtWidgets/QApplication> <QtWidgets/QLabel> <QtWidgets/QWidget>)
  qs_test_pch_launcher(qs_lib_pch)
endfunction()

# Whether any of the files includes one of Qt's headers itself.
function(qs_files_include_qt out)
  set(found OFF)
  foreach(path IN LISTS ARGN)
    file(STRINGS "${path}" qt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
    if(qt_includes)
      set(found ON)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Whether the link items (targets of ours, imported ones) carry Qt's compile requirements: a Qt target
# among them or among what they pass on to whoever links them (not what they only link themselves).
function(qs_links_qt out)
  set(todo ${ARGN})
  set(seen "")
  set(found OFF)
  while(todo)
    list(POP_FRONT todo item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "^Qt6::")
      set(found ON)
      break()
    endif()
    if(TARGET ${item})
      get_target_property(imported ${item} IMPORTED)
      if(NOT imported)
        get_target_property(passed ${item} INTERFACE_LINK_LIBRARIES)
        if(passed)
          list(APPEND todo ${passed})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# ccache caches compiles that use a precompiled header only when told that no source reads the time
# macros and that no definition before the header's inclusion changes it (the header comes first, forced
# by -include); the rest of the build keeps ccache's full checks.
function(qs_test_pch_launcher target)
  if(QS_CCACHE)
    set_target_properties(${target} PROPERTIES
      CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${QS_CCACHE}")
  endif()
endfunction()

# Include roots: "Base/String.h", "Layers/Stack/LayerStack.h", "Brushes/...", "native/Types.h".
set(QS_INCLUDE_ROOTS
  ${PROJECT_SOURCE_DIR}/Components
  ${PROJECT_SOURCE_DIR}/Engine
  ${PROJECT_SOURCE_DIR})

# qs_add_library(<target> [DEPS <targets>...])
# Builds every .cpp in the calling folder and its subfolders (tests/ excluded) into one static library.
# A subfolder with a CMakeLists.txt of its own is another library and is left out.
function(qs_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file IN LISTS nested)
    get_filename_component(nested_dir ${list_file} DIRECTORY)
    string(FIND "${nested_dir}" "/tests" in_tests)
    if(in_tests EQUAL -1)
      list(FILTER sources EXCLUDE REGEX "^${nested_dir}/")
    endif()
  endforeach()
  add_library(${target} ${QS_LIBRARY_TYPE} ${sources})
  if(QS_UNITY_LIBS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QS_UNITY_LIBS_BATCH})
    # In a group every source is an included file, so GCC takes a class defined in one for a header's
    # and warns about its members of file-local types; compiled alone the same code is silent.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  target_include_directories(${target} PUBLIC ${QS_INCLUDE_ROOTS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE qs_build_flags)
  if(QS_LIB_PCH)
    qs_links_qt(with_qt ${ARG_DEPS})
    qs_files_include_qt(includes_qt ${sources})
    if(with_qt AND includes_qt)
      qs_lib_pch_library()
      target_precompile_headers(${target} REUSE_FROM qs_lib_pch)
      qs_test_pch_launcher(${target})
    endif()
  endif()
endfunction()

# qs_group_test_sources(<program> <out-var> <files>...)
# The test files of a program compile in groups of QS_UNITY_BATCH: GoogleTest's and our headers are
# parsed once a group instead of once a file, which more than halves the time spent on test objects.
# Each group is one generated file that first includes every header its files include, then each file
# inside a namespace of its own within the anonymous one, so that file-local helpers of the same name
# never meet and nothing is seen outside the group (the headers are already in, so their includes
# inside the namespace are no-ops). A file that must stay at global scope (moc output, replaced global
# operators, specialisations in other namespaces) is compiled alone: it is detected below or marked
# with the source property QS_TEST_ALONE.
function(qs_group_test_sources program out_var)
  set(grouped "")
  set(alone "")
  foreach(src IN LISTS ARGN)
    get_filename_component(path "${src}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_source_file_property(marked "${path}" QS_TEST_ALONE)
    if(NOT path MATCHES "\\.cpp$" OR marked)
      list(APPEND alone "${path}")
      continue()
    endif()
    file(STRINGS "${path}" global_only
         REGEX "\\.moc\"|operator new|operator delete|ReplacedAllocation\\.h|^template ?<> ?struct|^int main")
    if(global_only)
      list(APPEND alone "${path}")
    else()
      list(APPEND grouped "${path}")
    endif()
  endforeach()
  # Two members of one name would be told apart only by their folders in the program's messages and
  # would clash in the group's generated names: stop the configuration instead.
  set(names "")
  foreach(path IN LISTS grouped)
    get_filename_component(name "${path}" NAME)
    if(name IN_LIST names)
      message(FATAL_ERROR "${program}: two test files named ${name}; rename one")
    endif()
    list(APPEND names "${name}")
  endforeach()
  list(LENGTH grouped count)
  if(count LESS 2)
    set(${out_var} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(batch ${QS_UNITY_BATCH})
  if(batch LESS 1)
    set(batch ${count})
  endif()
  set(outputs "")
  set(index 0)
  set(group 0)
  set(headers "")
  set(bodies "")
  foreach(path IN LISTS grouped)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    get_filename_component(dir "${path}" DIRECTORY)
    file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        if(EXISTS "${dir}/${header}")
          file(RELATIVE_PATH header "${CMAKE_CURRENT_BINARY_DIR}" "${dir}/${header}")
          set(line "#include \"${header}\"")
        endif()
      endif()
      string(STRIP "${line}" line)
      string(APPEND headers "${line}\n")
    endforeach()
    file(RELATIVE_PATH relative "${CMAKE_CURRENT_BINARY_DIR}" "${path}")
    string(APPEND bodies "namespace {\nnamespace qs_test_file_${index} {\n#include \"${relative}\"\n}  // namespace qs_test_file_${index}\n}  // namespace\n")
    math(EXPR index "${index} + 1")
    math(EXPR in_group "${index} % ${batch}")
    if(in_group EQUAL 0 OR index EQUAL count)
      set(output "${CMAKE_CURRENT_BINARY_DIR}/${program}_group_${group}.cpp")
      file(CONFIGURE OUTPUT "${output}" CONTENT "// Generated: test files compiled together.\n${headers}\n${bodies}" @ONLY)
      list(APPEND outputs "${output}")
      math(EXPR group "${group} + 1")
      set(headers "")
      set(bodies "")
    endif()
  endforeach()
  set(${out_var} ${outputs} ${alone} PARENT_SCOPE)
endfunction()

# qs_add_test(<name> LABEL <label> SOURCES <files>... [LIBS <targets>...] [ENV <VAR=value>...] [SHARDS <n>] [XVFB])
# One GoogleTest program registered with ctest under the component's label. Every test runs with its
# per-user folders inside the build tree, headless, and under a comma-decimal locale.
# SHARDS splits a long program into n ctest entries through GoogleTest's sharding, each with folders
# of its own, so that the sanitized run of one program never nears the time limit and the shards run
# side by side. XVFB runs the program on an X server of its own (xvfb-run) with Mesa's software OpenGL
# in place of the offscreen platform.
function(qs_add_test name)
  cmake_parse_arguments(ARG "XVFB" "LABEL;SHARDS" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  set(includes_qt OFF)
  if(QS_TEST_PCH)
    set(paths "")
    foreach(src IN LISTS ARG_SOURCES)
      get_filename_component(path "${src}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND paths "${path}")
    endforeach()
    qs_files_include_qt(includes_qt ${paths})
  endif()
  if(QS_UNITY_TESTS)
    qs_group_test_sources(${name} ARG_SOURCES ${ARG_SOURCES})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main qs_build_flags
    qs_test_flags)
  if(QS_TEST_PCH)
    qs_links_qt(with_qt ${ARG_LIBS})
    if(with_qt AND includes_qt)
      set(pch qs_test_pch_qt)
      qs_test_pch_program(${pch} LIBS Qt6::Core HEADERS ${QS_TEST_PCH_QT_HEADERS})
    else()
      set(pch qs_test_pch)
      qs_test_pch_program(${pch})
    endif()
    target_precompile_headers(${name} REUSE_FROM ${pch})
    qs_test_pch_launcher(${name})
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_XVFB)
    find_program(QS_XVFB_RUN xvfb-run REQUIRED)
    set(command ${QS_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
    # First, so that a test's own settings (its LSAN_OPTIONS) win.
    set(ARG_ENV QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 ${QS_XVFB_LEAK_ENV} ${ARG_ENV})
  else()
    set(command ${name})
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    qs_register_test(${name} "${command}" "${ARG_LABEL}" "${ARG_ENV}")
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    qs_register_test(${name}_${index} "${command}" "${ARG_LABEL}"
      "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index};${ARG_ENV}")
  endforeach()
endfunction()

# One ctest entry running <command>, with folders of its own under test-home/<test>; the entries of <env>
# come after the defaults and replace them.
function(qs_register_test test command label env)
  set(home ${CMAKE_BINARY_DIR}/test-home/${test})
  file(MAKE_DIRECTORY ${home}/data ${home}/config ${home}/runtime ${home}/tmp)
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  add_test(NAME ${test} COMMAND ${command})
  set_tests_properties(${test} PROPERTIES
    LABELS "${label}"
    TIMEOUT 300
    PROCESSORS ${QS_TEST_PROCESSORS}
    ENVIRONMENT "HOME=${home};XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/runtime;TMPDIR=${home}/tmp;QT_QPA_PLATFORM=offscreen;LC_ALL=de_DE.UTF-8;${env}")
endfunction()

# ctest is given two processors per core (scripts/test): an end-to-end case mostly waits on its input
# and the screen and takes one, every other test keeps a core busy and takes both.
set(QS_TEST_PROCESSORS 2)

# qs_add_benchmark(<name> SOURCES <files>... [LIBS <targets>...])
function(qs_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark qs_build_flags)
endfunction()

# qs_add_resources(<target> FOLDER <dir>)
# Compiles every file below <dir> (one folder per resource type: DATA, DIALOG, MENU, ACCELERATOR,
# CURSOR, ICON) into <target> as the program's resources under ":/res", each under its path
# upper-cased: resource names match without regard to letter case, Qt resource paths do not. Two files
# whose paths differ only in letter case stop the configuration.
function(qs_add_resources target)
  cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${ARG_FOLDER} ${ARG_FOLDER}/*)
  set(aliases "")
  set(paths "")
  foreach(file IN LISTS files)
    string(TOUPPER "${file}" alias)
    if(alias IN_LIST aliases)
      message(FATAL_ERROR "${ARG_FOLDER}/${file}: another resource has the same name in other letter case")
    endif()
    list(APPEND aliases "${alias}")
    set_source_files_properties(${ARG_FOLDER}/${file} PROPERTIES QT_RESOURCE_ALIAS "${alias}")
    list(APPEND paths ${ARG_FOLDER}/${file})
  endforeach()
  qt_add_resources(${target} ${target}_res PREFIX /res FILES ${paths})
endfunction()

# qs_add_language_package(<target> OUTPUT <file.rcc> FOLDER <dir>)
# Builds a language library: every file below <dir>, under its own path, in one binary resource file
# made with `rcc --binary` (data only; it is mounted, never run). <target> builds it.
function(qs_add_language_package target)
  cmake_parse_arguments(ARG "" "OUTPUT;FOLDER" "" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${ARG_FOLDER} ${ARG_FOLDER}/*)
  set(qrc "${CMAKE_CURRENT_BINARY_DIR}/${target}.qrc")
  set(content "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource>\n")
  set(inputs "")
  foreach(file IN LISTS files)
    string(APPEND content "  <file alias=\"${file}\">${ARG_FOLDER}/${file}</file>\n")
    list(APPEND inputs ${ARG_FOLDER}/${file})
  endforeach()
  string(APPEND content "</qresource>\n</RCC>\n")
  file(GENERATE OUTPUT ${qrc} CONTENT "${content}")
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND Qt6::rcc --binary -o ${ARG_OUTPUT} ${qrc}
    DEPENDS ${qrc} ${inputs}
    COMMENT "Language package ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${ARG_OUTPUT})
endfunction()

# qs_add_qt_resource_tree(<target> BASE <dir> [FOLDERS <folder>...] [FILES <file>...])
# One Qt resource tree: every file below each <dir>/<folder> and every listed file, under its path
# relative to <dir> with its letter case kept (Qt resource paths are case-sensitive). <target> is an
# object library so that the static object that registers the tree is linked into the program whole;
# link it directly, or through qs_qt_resources. With no file yet, <target> is an empty interface
# library, so the link lines stay the same while a later change fills the folder.
function(qs_add_qt_resource_tree target)
  cmake_parse_arguments(ARG "" "BASE" "FOLDERS;FILES" ${ARGN})
  set(paths ${ARG_FILES})
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false ${ARG_BASE}/${folder}/*)
    list(APPEND paths ${found})
  endforeach()
  if(NOT paths)
    add_library(${target} INTERFACE)
    return()
  endif()
  list(SORT paths)
  add_library(${target} OBJECT)
  qt_add_resources(${target} ${target} PREFIX / BASE ${ARG_BASE} FILES ${paths})
endfunction()
