qx_bench(material_draw SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/material_draw.cpp LINK render)
