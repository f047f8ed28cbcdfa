# Helpers that keep each folder's build description to one line.
#
# Layering is enforced by what each library can see: a library compiles against
# a generated include root of its own that holds only the headers of its folder
# and of the folders it links (directly or through them), so `#include
# "core/file.h"` works where core is below, and an include of a folder above
# fails to compile. Outside libraries (SDL, the codecs) link PRIVATE, so their
# headers stay inside the platform folder that uses them.

# Every folder library named so far, whether it has sources yet or not.
set_property(GLOBAL PROPERTY QX_KNOWN_LIBRARIES "")

# qx_library(name DIR folders... [EXCLUDE files...] LINK libs... [NO_UNITY])
# NO_UNITY compiles each source alone (a folder whose files still share
# file-local names); the others are batched as qx_unity says.
# A static library of the .cpp files directly in each <folder> (a layer that
# keeps its parts in subfolders names them all: one library, so the parts may
# include each other). EXCLUDE names files in any of the folders. A folder without
# sources yet creates no library, but stays known: folders above it may name
# it, and reach what it would link. Link entries must be known folder
# libraries, targets, or imported "::" names.
function(qx_library name)
  cmake_parse_arguments(A "NO_UNITY" "" "DIR;LINK;EXCLUDE" ${ARGN})
  set(roots ${A_DIR})
  foreach(lib ${A_LINK})
    qx_check_link_name(${lib})
    get_property(below GLOBAL PROPERTY QX_ROOTS_${lib})
    list(APPEND roots ${below})
  endforeach()
  list(REMOVE_DUPLICATES roots)
  set_property(GLOBAL APPEND PROPERTY QX_KNOWN_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY QX_ROOTS_${name} ${roots})
  set_property(GLOBAL PROPERTY QX_LINKS_${name} ${A_LINK})

  set(srcs "")
  foreach(dir ${A_DIR})
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    foreach(ex ${A_EXCLUDE})
      list(REMOVE_ITEM dir_srcs ${CMAKE_SOURCE_DIR}/${dir}/${ex})
    endforeach()
    list(APPEND srcs ${dir_srcs})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  if(NOT A_NO_UNITY)
    qx_unity(${name})
  endif()
  qx_pch(${name})
  qx_include_roots(${name} ${roots})
  qx_link_existing(${name} ${A_LINK})
endfunction()

# Stops the configure step on a link name that is no target, no imported "::"
# name and no folder library declared before (a typo would otherwise drop the
# dependency silently).
function(qx_check_link_name lib)
  get_property(known GLOBAL PROPERTY QX_KNOWN_LIBRARIES)
  if(NOT TARGET ${lib} AND NOT lib MATCHES "::" AND NOT lib IN_LIST known)
    message(FATAL_ERROR "qx: unknown library '${lib}': neither a target nor a folder library declared before")
  endif()
endfunction()

# The include root of <target>: a tree of links to the headers directly in each
# allowed folder, laid anew at every configure (new headers trigger one).
function(qx_include_roots target)
  set(root ${CMAKE_BINARY_DIR}/qx_include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(dir ${ARGN})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    file(MAKE_DIRECTORY ${root}/${dir})
    foreach(h ${headers})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${h} ${root}/${h} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# Links <target> against each entry: our own libraries PUBLIC, outside ones
# ("::" names) PRIVATE. A known folder library without sources yet stands for
# what it links. Executables (the program, tools, tests) may include anything,
# so they see the whole source tree.
function(qx_link_existing target)
  foreach(lib ${ARGN})
    qx_check_link_name(${lib})
    if(lib MATCHES "::")
      target_link_libraries(${target} PRIVATE ${lib})
    elseif(TARGET ${lib})
      target_link_libraries(${target} PUBLIC ${lib})
    else()
      get_property(links GLOBAL PROPERTY QX_LINKS_${lib})
      qx_link_existing(${target} ${links})
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# Targets whose sources share most of their headers (the libraries, the tests,
# the sample-data builder) compile a batch of sources as one unit: the headers are
# read and their inline code generated once per batch instead of once per file,
# which is most of what a test file costs to build. File-local names must
# therefore differ between the files of one target.
function(qx_unity target)
  if(QX_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC takes a fixture in an anonymous namespace for one of a header,
    # which it is not here: every batched file is a source of its own.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Precompiled headers (QX_PCH): the standard headers the engine's sources share
# are parsed once per tree, not once per unit; with the folders compiled a file
# at a time, that parse was most of what a file cost. One header for every
# library compiled with the tree's own options (a library with options of its
# own gets one of its own); the tests have theirs (tests/CMakeLists.txt). Only
# the standard library is in it, so an engine header a file forgets to include
# still fails to compile. ccache caches a unit that uses one only with extra
# settings, so a tree built through ccache leaves it off by default.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(qx_pch_default OFF)
else()
  set(qx_pch_default ON)
endif()
option(QX_PCH "Precompile the shared standard headers (and the tests' GoogleTest)" ${qx_pch_default})
set(QX_PCH_STD_HEADERS <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
    <memory> <mutex> <new> <string> <string_view> <utility> <vector>)

# qx_pch(target [OWN]): <target> compiles with the shared precompiled header, or
# with OWN, with one of its own (options that differ from the tree's). The
# shared one is applied at the end of the folder's list file, so that OWN may
# still be said after qx_library.
function(qx_pch target)
  cmake_parse_arguments(A "OWN" "" "" ${ARGN})
  if(NOT QX_PCH)
    return()
  endif()
  if(A_OWN)
    set_property(TARGET ${target} PROPERTY QX_PCH_OWN ON)
    target_precompile_headers(${target} PRIVATE ${QX_PCH_STD_HEADERS})
    return()
  endif()
  if(NOT TARGET qx_pch_std)
    set(src ${CMAKE_BINARY_DIR}/qx_pch_std.cpp)
    if(NOT EXISTS ${src})
      file(WRITE ${src} "// The shared precompiled header's own unit.\n")
    endif()
    add_library(qx_pch_std OBJECT ${src})
    target_precompile_headers(qx_pch_std PRIVATE ${QX_PCH_STD_HEADERS})
  endif()
  # (the name substituted now: a deferred call's arguments are read when it runs)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL qx_pch_shared [[${target}]])")
endfunction()

function(qx_pch_shared target)
  get_target_property(own ${target} QX_PCH_OWN)
  if(NOT own)
    target_precompile_headers(${target} REUSE_FROM qx_pch_std)
  endif()
endfunction()
