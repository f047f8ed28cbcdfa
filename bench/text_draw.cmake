qx_bench(text_draw SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_draw.cpp LINK render)
