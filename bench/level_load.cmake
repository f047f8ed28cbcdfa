qx_bench(level_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/level_load.cpp LINK level)
