# Bank $01 $F800-$FFFF: the map cursor set-up, the metatile expansion, the
# tilemap address, the strip builders and the row block; the tile set
# builds, the mode index and the lone return; the metatile fills, the map
# draw and the redraw around a position.
game_fake_test(game_unit_01_F800_structure_test bank_01/unit_01_F800_structure_test.cpp)
game_console_test(game_unit_01_F800_console_test bank_01/unit_01_F800_console_test.cpp SHARDS 8)
game_console_test(game_unit_01_F800_tiles_console_test bank_01/unit_01_F800_tiles_console_test.cpp SHARDS 4)
game_console_test(game_unit_01_F800_fills_console_test bank_01/unit_01_F800_fills_console_test.cpp SHARDS 9)
