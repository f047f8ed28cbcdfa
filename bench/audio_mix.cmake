qx_bench(audio_mix SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audio_mix.cpp LINK platform_audio)
