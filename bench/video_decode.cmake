qx_bench(video_decode SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/video_decode.cpp LINK platform_video)
