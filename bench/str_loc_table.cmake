# The attribute reader of the game's documents needs only the core; its one
# source is built in rather than the whole game library linked. The level's
# text source merges language tables.
qx_bench(str_loc_table SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/str_loc_table.cpp
         ${CMAKE_SOURCE_DIR}/game/documents/xml_text.cpp LINK core level)
