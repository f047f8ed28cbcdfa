qx_bench(gfx_raster SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gfx_raster.cpp LINK platform_gfx SDL2::SDL2)
