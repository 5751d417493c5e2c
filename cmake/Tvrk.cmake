# Build conventions shared by every component.
include_guard(GLOBAL)
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/TvrkModuleResources.cmake)

set(TVRK_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")
cmake_path(NORMAL_PATH TVRK_ROOT)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(TVRK_PLUGIN_DIR "${CMAKE_BINARY_DIR}/plugins")
set(CMAKE_BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")

# ccache with a base directory, so that a fresh clone elsewhere hits the same cache.
find_program(TVRK_CCACHE ccache)
if(TVRK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_launcher env "CCACHE_BASEDIR=${TVRK_ROOT}" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros "${TVRK_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

add_compile_options(-Wall -Wextra)
# Shared objects are linked with --no-undefined, so a missing symbol fails the build
# rather than the load; clang puts no sanitizer runtime into shared objects, so
# with clang and a sanitizer the check must be left to the executables.
set(TVRK_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (TVRK_SANITIZE OR TVRK_FUZZ))
  set(TVRK_NO_UNDEFINED "")
endif()
if(TVRK_WERROR)
  add_compile_options(-Werror)
endif()
if(TVRK_LINE_TABLES)
  add_compile_options(-g1)
endif()
if(TVRK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizer trees only build the test, fuzz and benchmark programs, which never ship:
  # linked as position-dependent executables they lose their dynamic relocation tables, a
  # quarter of every instrumented binary, and a build folder stays within the shared disk.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
endif()

# ThreadSanitizer for the code that runs bands on threads; it cannot share a build with
# AddressSanitizer, so it is a tree of its own (cmake -DTVRK_TSAN=ON).
if(TVRK_TSAN)
  if(TVRK_SANITIZE)
    message(FATAL_ERROR "TVRK_TSAN and TVRK_SANITIZE cannot be combined: configure a separate tree")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Races inside system libraries built without the sanitizer are left out (the file says
  # which and why); the tests' programs inherit the setting.
  set(TVRK_TEST_ENVIRONMENT ENVIRONMENT "TSAN_OPTIONS=suppressions=${TVRK_ROOT}/cmake/tsan-suppressions.txt")
endif()

if(TVRK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TVRK_FUZZ needs clang (scripts/fuzz configures it): CC=clang CXX=clang++")
  endif()
  # Coverage for the fuzzer in every library a target links; the targets add libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_custom_target(tvrk_fuzz_all)
  file(WRITE "${CMAKE_BINARY_DIR}/fuzz/targets.txt" "")
endif()

find_package(GTest REQUIRED)
if(TVRK_BENCH)
  find_package(benchmark REQUIRED)
endif()
find_package(Threads REQUIRED)

# One include root for the whole tree: includes name their file from the project
# root ("libs/utilities/NString.h", "platform/host/doc/Document.h"), so a path names
# one file. The build tree is the root of generated headers.
include_directories("${TVRK_ROOT}" "${CMAKE_BINARY_DIR}")

# tvrk_library(<target> [STATIC|SHARED|INTERFACE] [SOURCES f...] [PUBLIC_DEPS t...] [PRIVATE_DEPS t...])
# Without SOURCES, every *.cpp directly in the calling folder is compiled.
# An INTERFACE target is header-only: link it where only a component's headers are needed.
function(tvrk_library target)
  cmake_parse_arguments(A "STATIC;SHARED;INTERFACE" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT A_SOURCES AND NOT A_INTERFACE)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT A_SOURCES)
      message(STATUS "${target}: no sources yet, skipped")
      set_property(GLOBAL APPEND PROPERTY TVRK_SKIPPED_TARGETS ${target})
      return()
    endif()
  endif()
  if(A_INTERFACE)
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${A_PUBLIC_DEPS})
    return()
  elseif(A_SHARED)
    add_library(${target} SHARED ${A_SOURCES})
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  else()
    add_library(${target} STATIC ${A_SOURCES})
  endif()
  target_link_libraries(${target} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# The sources of a test or benchmark program in <out>: <given> when set, else
# <subdir>/*.cpp of the calling folder. <out> is left empty when there are none, and
# when one of <libs> was skipped for want of sources (a program is skipped with the
# library it tests); <out>_SKIPPED then names that library.
function(_tvrk_runner_sources out subdir given libs)
  set(sources ${given})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.cpp")
  endif()
  set(${out}_SKIPPED "" PARENT_SCOPE)
  if(sources)
    get_property(skipped GLOBAL PROPERTY TVRK_SKIPPED_TARGETS)
    foreach(lib IN LISTS libs)
      if(lib IN_LIST skipped)
        set(${out}_SKIPPED ${lib} PARENT_SCOPE)
        set(sources "")
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()

# Runs each wx GUI test binary on an Xvfb server of its own (see the script).
set(TVRK_GUI_WRAPPER "${TVRK_ROOT}/cmake/run-gui-test")

# tvrk_test(<name> [SOURCES f...] [LIBS t...] [GUI wx|qt] [NO_MAIN] [SCALAR_PASS] [PROPERTIES p v...])
# Builds <name> from tests/*.cpp of the calling folder (or SOURCES), links
# GoogleTest with a main (unless NO_MAIN: GUI wx gets one that starts wxWidgets,
# GUI qt one that makes a QApplication) and registers every test with ctest.
# SCALAR_PASS (the programs of kernels with vector forms) registers every test once more,
# named "<test>.scalar_paths", with TVRK_CPU_PATHS=scalar: every kernel on its scalar path,
# as a processor without vector units runs it (platform/base/CpuPaths.h). Not in the
# ThreadSanitizer tree, whose tests carry an environment of their own.
# GUI wx: run with an X display (Xvfb); GUI qt: run with QT_QPA_PLATFORM=offscreen.
# Leak detection is off for GUI tests (in their mains): GTK, fontconfig and Qt keep
# process-lifetime allocations that LeakSanitizer would report as leaks.
function(tvrk_test name)
  cmake_parse_arguments(A "NO_MAIN;SCALAR_PASS" "GUI" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  _tvrk_runner_sources(A_SOURCES tests "${A_SOURCES}" "${A_LIBS}")
  if(A_SOURCES_SKIPPED)
    message(STATUS "${name}: ${A_SOURCES_SKIPPED} not built yet, skipped")
  endif()
  if(NOT A_SOURCES)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock Threads::Threads)
  if(A_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest)
  elseif(A_GUI STREQUAL "wx")
    target_link_libraries(${name} PRIVATE tvrk_wx_test_main)
  elseif(A_GUI STREQUAL "qt")
    target_link_libraries(${name} PRIVATE tvrk_qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  # Test code mostly calls into the libraries under test: optimising it harder buys little
  # at run time and costs most of the build (a test file under the sanitizers compiles
  # about twice as fast at -O1 as at -O2).
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
  # Test data lives beside the tests; the GUI test mains turn leak detection off and
  # choose the Qt platform themselves (a discovered test's environment cannot carry a list).
  target_compile_definitions(${name} PRIVATE "TVRK_TEST_DATA=\"${CMAKE_CURRENT_SOURCE_DIR}/tests/data\"")
  set(labels unit)
  if(A_GUI STREQUAL "wx")
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${TVRK_GUI_WRAPPER}")
    set(labels gui)
  elseif(A_GUI STREQUAL "qt")
    set(labels gui)
  elseif(A_GUI)
    message(FATAL_ERROR "tvrk_test(${name}): GUI must be wx or qt")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES LABELS "${labels}" TIMEOUT 300 ${TVRK_TEST_ENVIRONMENT} ${A_PROPERTIES})
  if(A_SCALAR_PASS AND NOT TVRK_TSAN)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      DISCOVERY_TIMEOUT 60
      TEST_SUFFIX .scalar_paths
      TEST_LIST ${name}_SCALAR_TESTS
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      PROPERTIES LABELS "${labels}" TIMEOUT 300 ENVIRONMENT "TVRK_CPU_PATHS=scalar" ${A_PROPERTIES})
  endif()
endfunction()

# tvrk_test_support(<name> [STATIC] SOURCES f... [LIBS t...])
# Code that tests of several programs share (test folders, a test host, recording
# stand-ins), compiled once: an object library that each test program, benchmark or
# fuzz target links by name, so its objects go whole into the program, as if it were
# one of its sources. STATIC makes it an archive instead, from which a program takes
# only the files it calls (for support whose parts need different libraries). Built
# like test code (see tvrk_test).
function(tvrk_test_support name)
  cmake_parse_arguments(A "STATIC" "" "SOURCES;LIBS" ${ARGN})
  if(A_STATIC)
    add_library(${name} STATIC ${A_SOURCES})
  else()
    add_library(${name} OBJECT ${A_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC ${A_LIBS} GTest::gmock Threads::Threads)
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
endfunction()

# tvrk_bench(<name> [SOURCES f...] [LIBS t...])
# Builds <name> from bench/*.cpp (Google Benchmark with its main) and registers a
# short smoke pass with ctest (cmake/run-bench-smoke: each benchmark on its smallest
# case), so that every benchmark keeps compiling and running.
function(tvrk_bench name)
  if(NOT TVRK_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  _tvrk_runner_sources(A_SOURCES bench "${A_SOURCES}" "${A_LIBS}")
  if(NOT A_SOURCES)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  # Each benchmark on its first (smallest) case, through the program's wrapper if it
  # has one (an X server for those that need a display).
  add_test(NAME ${name}.smoke COMMAND "${TVRK_ROOT}/cmake/run-bench-smoke"
    "$<TARGET_PROPERTY:${name},CROSSCOMPILING_EMULATOR>" "$<TARGET_FILE:${name}>")
  set_tests_properties(${name}.smoke PROPERTIES LABELS bench TIMEOUT 600)
endfunction()

# tvrk_fuzz(<name> [SOURCES f...] [LIBS t...] [GUI])
# A fuzz target of a parser of outside bytes: fuzz/<name>.cpp of the calling folder
# defines LLVMFuzzerTestOneInput. Its seeds live in fuzz/corpus/<name>/ and the
# inputs of faults it found in fuzz/regressions/<name>/ (both committed).
# Ordinary builds make <name>_replay (the entry point over files) and register the
# ctest <name>.replay, which runs every seed and saved fault (label fuzz); with
# TVRK_FUZZ=ON (clang, scripts/fuzz) it becomes a libFuzzer program in build/fuzz.
# GUI: the target makes toolkit windows, so it runs on an X server of its own (the
# replay through the GUI test wrapper; scripts/fuzz reads the mark in targets.txt).
function(tvrk_fuzz name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  set(display "")
  if(A_GUI)
    set(display "gui")
  endif()
  if(NOT A_SOURCES)
    set(A_SOURCES "fuzz/${name}.cpp")
  endif()
  set(corpus "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name}")
  set(regressions "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions/${name}")
  if(TVRK_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    add_dependencies(tvrk_fuzz_all ${name})
    file(APPEND "${CMAKE_BINARY_DIR}/fuzz/targets.txt" "${name}\t${corpus}\t${regressions}\t${display}\n")
    return()
  endif()
  add_executable(${name}_replay ${A_SOURCES})
  target_link_libraries(${name}_replay PRIVATE ${A_LIBS} tvrk_fuzz_replay_main)
  set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  if(A_GUI)
    set_target_properties(${name}_replay PROPERTIES CROSSCOMPILING_EMULATOR "${TVRK_GUI_WRAPPER}")
  endif()
  add_test(NAME ${name}.replay COMMAND ${name}_replay "${corpus}" "${regressions}")
  set_tests_properties(${name}.replay PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

# tvrk_plugin_module(<target> KIND automation|filter|import|format [SOURCES f...] [LIBS t...] [RESOURCES f...]
#                    [STRINGS f...])
# One XML dialog resource of a module, written to out in the build folder: the module's
# own dialogs (the file own) followed by the dialogs of each shared file after it, whose
# objects go inside own's <resource> element. A change of any of them reconfigures.
function(tvrk_merge_xrc out own)
  file(READ "${own}" _merged)
  foreach(_shared_xrc ${ARGN})
    file(READ "${_shared_xrc}" _shared)
    string(REGEX REPLACE ".*<resource[^>]*>" "" _shared "${_shared}")
    string(REPLACE "</resource>" "" _shared "${_shared}")
    string(REPLACE "</resource>" "${_shared}</resource>" _merged "${_merged}")
  endforeach()
  file(CONFIGURE OUTPUT "${out}" CONTENT "${_merged}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${own}" ${ARGN})
endfunction()

# A loadable plug-in module: a shared object with hidden visibility that exports
# only its entry points, named with its kind's extension, placed in build/plugins.
# Beside it the build writes its package folder's string table "<name>.pkg/module.strings":
# the framework's texts (framework/panes/resources/module.strings), then the STRINGS files;
# and the framework's pictures (framework/host/resources/images and
# framework/panes/resources/images) into "<name>.pkg/images"; the module's icons, the
# pictures in resources/icons beside the CMakeLists.txt that makes it, into
# "<name>.pkg/icons" (one file "<id>.png" per icon id).
function(tvrk_plugin_module target)
  cmake_parse_arguments(A "" "KIND;OUTPUT_NAME" "SOURCES;LIBS;RESOURCES;STRINGS" ${ARGN})
  set(ext_automation .8li)
  set(ext_filter .8bf)
  set(ext_import .8bi)
  set(ext_format .8bi)
  if(NOT DEFINED ext_${A_KIND})
    message(FATAL_ERROR "tvrk_plugin_module(${target}): unknown KIND '${A_KIND}'")
  endif()
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_library(${target} MODULE ${A_SOURCES})
  # Tests that play whatever build/plugins holds (the README commands) depend on them all.
  set_property(GLOBAL APPEND PROPERTY TVRK_PLUGIN_MODULES ${target})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "${ext_${A_KIND}}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${TVRK_PLUGIN_DIR}")
  if(A_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME "${A_OUTPUT_NAME}")
  endif()
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  target_link_options(${target} PRIVATE ${TVRK_NO_UNDEFINED} -Wl,--exclude-libs,ALL)
  set(_strings "${TVRK_ROOT}/framework/panes/resources/module.strings")
  foreach(_file IN LISTS A_STRINGS)
    cmake_path(ABSOLUTE_PATH _file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND _strings "${_file}")
  endforeach()
  # The framework's pictures (the cursors of the preview components and of the colour
  # picker's panes) go into the package's "images" folder, where the dialog manager looks
  # for a module's pictures.
  file(GLOB _pictures CONFIGURE_DEPENDS "${TVRK_ROOT}/framework/host/resources/images/*.png"
    "${TVRK_ROOT}/framework/panes/resources/images/*.png")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pkg/images"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_pictures}
            "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pkg/images"
    VERBATIM)
  file(GLOB _icons CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/*.png")
  if(_icons)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pkg/icons"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_icons}
              "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pkg/icons"
      VERBATIM)
  endif()
  # A ';' does not survive the build tool's command line: the list travels joined by '|'.
  string(REPLACE ";" "|" _strings_arg "${_strings}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DOUT=$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pkg/module.strings"
            "-DFILES=${_strings_arg}" -P "${TVRK_ROOT}/cmake/ModuleStrings.cmake"
    VERBATIM)
  if(A_RESOURCES)
    if(COMMAND tvrk_module_resources)
      tvrk_module_resources(${target} ${A_RESOURCES})
    else()
      message(FATAL_ERROR "tvrk_plugin_module(${target}): RESOURCES need platform/psapi's tvrk_module_resources")
    endif()
  endif()
endfunction()

# Dependencies, found once for the whole tree and named as targets:
#   Poco::Foundation Poco::XML Poco::Util Poco::JSON Poco::Zip Poco::Net   (find_package)
#   Tvrk::utf8proc Tvrk::cairo Tvrk::pango Tvrk::lcms2 Tvrk::tiff Tvrk::jpeg Tvrk::png
#   Tvrk::minizip Tvrk::zlib Tvrk::vips Tvrk::exempi Tvrk::sqlite3 Tvrk::muparser Tvrk::curl
#   Tvrk::x11 (the display check of the command line)
#   Tvrk::wx (wxWidgets core, base, xrc, xml, html, adv)
find_package(PkgConfig REQUIRED)
find_package(Poco REQUIRED COMPONENTS Foundation XML Util JSON Zip Net)
foreach(dep IN ITEMS
    "utf8proc=libutf8proc" "cairo=cairo" "pango=pangocairo" "lcms2=lcms2" "tiff=libtiff-4"
    "jpeg=libjpeg" "png=libpng" "minizip=minizip" "zlib=zlib" "vips=vips-cpp" "exempi=exempi-2.0"
    "sqlite3=sqlite3" "muparser=muparser" "curl=libcurl" "gtk3=gtk+-3.0" "x11=x11")
  string(REPLACE "=" ";" pair "${dep}")
  list(GET pair 0 short)
  list(GET pair 1 module)
  if(NOT TARGET Tvrk::${short})
    pkg_check_modules(TVRK_PC_${short} REQUIRED IMPORTED_TARGET GLOBAL ${module})
    add_library(Tvrk::${short} ALIAS PkgConfig::TVRK_PC_${short})
  endif()
endforeach()
# ImageMagick's C++ library (libmagick++-dev): the peer of the halftone benchmarks, used
# where it is installed.
if(TVRK_BENCH AND NOT TARGET Tvrk::magickxx)
  pkg_check_modules(TVRK_PC_magickxx QUIET IMPORTED_TARGET GLOBAL Magick++)
  if(TVRK_PC_magickxx_FOUND)
    add_library(Tvrk::magickxx ALIAS PkgConfig::TVRK_PC_magickxx)
  endif()
endif()
if(NOT TARGET Tvrk::wx)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS xrc html adv xml core base)
  add_library(tvrk_wx INTERFACE)
  target_include_directories(tvrk_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(tvrk_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(tvrk_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(tvrk_wx INTERFACE ${wxWidgets_LIBRARIES})
  add_library(Tvrk::wx ALIAS tvrk_wx)
endif()

# tvrk_write_build_graph(<file>)
# Writes every target of the tree with the sources it compiles and the project targets
# it links, for the checks of cmake/CheckCompiledOnce.cmake and cmake/CheckLayers.cmake:
#   T <target> <folder> <type>   S <target> <source>   L <target> <linked target> <folder>   B <target>
#   V <variant target> <target> same|differ
# Folders and sources are relative to the tree's root; generated sources are left out.
# A target whose property TVRK_VARIANT_OF names another is a second build of that one
# (two test modules of one source with different definitions): its sources count as
# that target's, and a V row says whether its definitions differ from that target's
# (a variant compiled as its base is a copy: CheckCompiledOnce.cmake refuses it). A target whose property TVRK_BUNDLE is set links on behalf of those that
# link it (the plug-in shell, which brings every library of the plug-in framework): it gets
# a B row, and its links are not held to its own includes.
function(tvrk_write_build_graph file)
  set(dirs "${CMAKE_SOURCE_DIR}")
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
    get_property(own DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${own})
  endwhile()
  set(lines "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY)$")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel "${TVRK_ROOT}" "${dir}")
    get_target_property(variant ${t} TVRK_VARIANT_OF)
    set(name ${t})
    if(variant)
      set(name ${variant})
    endif()
    list(APPEND lines "T\t${name}\t${rel}\t${type}")
    if(variant)
      get_target_property(own_defs ${t} COMPILE_DEFINITIONS)
      get_target_property(base_defs ${variant} COMPILE_DEFINITIONS)
      if("${own_defs}" STREQUAL "${base_defs}")
        list(APPEND lines "V\t${t}\t${variant}\tsame")
      else()
        list(APPEND lines "V\t${t}\t${variant}\tdiffer")
      endif()
    endif()
    get_target_property(bundle ${t} TVRK_BUNDLE)
    if(bundle)
      list(APPEND lines "B\t${name}")
    endif()
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(sources ${t} SOURCES)
      set(links "")
      foreach(s IN LISTS sources)
        # The objects of an object library, taken as sources, count as a link to it.
        if(s MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
          list(APPEND links "${CMAKE_MATCH_1}")
          continue()
        endif()
        if(s MATCHES "\\$<" OR NOT s MATCHES "\\.(c|cc|cpp)$")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY "${dir}" NORMALIZE)
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${s}" generated)
        if(generated)
          continue()
        endif()
        file(RELATIVE_PATH srel "${TVRK_ROOT}" "${s}")
        list(APPEND lines "S\t${name}\t${srel}")
      endforeach()
      get_target_property(linked ${t} LINK_LIBRARIES)
      if(linked)
        list(APPEND links ${linked})
      endif()
    else()
      get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(l IN LISTS links)
      # The mains tvrk_test and tvrk_fuzz link into every program are theirs, not the component's.
      if(NOT TARGET "${l}" OR l MATCHES "^tvrk_(wx_test|qt_test|fuzz_replay)_main$")
        continue()
      endif()
      get_target_property(imported ${l} IMPORTED)
      get_target_property(aliased ${l} ALIASED_TARGET)
      if(imported OR aliased)
        continue()
      endif()
      get_target_property(ldir ${l} SOURCE_DIR)
      file(RELATIVE_PATH lrel "${TVRK_ROOT}" "${ldir}")
      list(APPEND lines "L\t${name}\t${l}\t${lrel}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES lines)
  list(JOIN lines "\n" text)
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}\n" @ONLY)
endfunction()
