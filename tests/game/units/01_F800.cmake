# Bank $01 $F800-$FFFF: the map cursor set-up, the metatile expansion, the
# tilemap address, the strip builders and the row block.
game_fake_test(game_unit_01_F800_structure_test unit_01_F800_structure_test.cpp)
game_console_test(game_unit_01_F800_console_test unit_01_F800_console_test.cpp SHARDS 8)
