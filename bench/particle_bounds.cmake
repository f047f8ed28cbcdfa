qx_bench(particle_bounds SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/particle_bounds.cpp LINK effects)
