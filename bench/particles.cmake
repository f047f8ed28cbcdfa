qx_bench(particles SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/particles.cpp LINK effects)
