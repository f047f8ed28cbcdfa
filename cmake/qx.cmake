# Helpers that keep each folder's build description to one line.

# qx_library(name DIR folder [EXCLUDE files...] LINK libs...)
# A static library of the .cpp files directly in <folder>. Link entries that are
# targets not (yet) defined are skipped, so folders can gain code in any order.
function(qx_library name)
  cmake_parse_arguments(A "" "DIR" "LINK;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${A_DIR}/*.cpp)
  foreach(ex ${A_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${A_DIR}/${ex})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  qx_link_existing(${name} ${A_LINK})
endfunction()

# Links <target> PUBLIC against each entry that exists: imported targets with
# "::" always, our own libraries only when they were created.
function(qx_link_existing target)
  foreach(lib ${ARGN})
    if(TARGET ${lib} OR lib MATCHES "::")
      target_link_libraries(${target} PUBLIC ${lib})
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()
