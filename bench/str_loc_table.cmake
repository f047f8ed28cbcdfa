qx_bench(str_loc_table SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/str_loc_table.cpp LINK core)
