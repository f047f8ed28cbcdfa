qx_bench(texture_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/texture_load.cpp LINK render)
