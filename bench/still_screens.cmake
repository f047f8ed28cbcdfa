# Still screens of the game (its main menu, the sample hunt) drawn with and
# without the device's change detection: runs the program headless.
qx_bench(still_screens SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/still_screens.cpp LINK platform)
if(TARGET still_screens AND TARGET vesk-brimmel)
  add_dependencies(still_screens vesk-brimmel sample_data)
  target_compile_definitions(still_screens PRIVATE QX_PROGRAM="$<TARGET_FILE:vesk-brimmel>")
endif()
