# The showcase movie of the sample data, played full screen.
qx_bench(movie_play SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/movie_play.cpp LINK movie)
if(TARGET movie_play)
  add_dependencies(movie_play sample_data)
  target_compile_definitions(movie_play PRIVATE QX_SAMPLE_DATA_DIR="${CMAKE_BINARY_DIR}/data")
endif()
