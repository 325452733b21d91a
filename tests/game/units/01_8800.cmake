# Bank $01 $8800-$8FFF: field positions, flags, the object sprite words, the
# four-sprite figure and the vertical-blank transfer step with its DMA set-ups.
game_fake_test(game_unit_01_8800_structure_test bank_01/unit_01_8800_structure_test.cpp)
game_fake_test(game_unit_01_8800_routines_test bank_01/unit_01_8800_routines_test.cpp)
game_console_test(game_unit_01_8800_console_test bank_01/unit_01_8800_console_test.cpp SHARDS 2)
game_fake_test(game_unit_01_8800_sprites_test bank_01/unit_01_8800_sprites_test.cpp)
game_fake_test(game_unit_01_8800_transfers_test bank_01/unit_01_8800_transfers_test.cpp)
game_console_test(game_unit_01_8800_sprites_console_test bank_01/unit_01_8800_sprites_console_test.cpp SHARDS 4)
game_console_test(game_unit_01_8800_transfers_console_test bank_01/unit_01_8800_transfers_console_test.cpp SHARDS 3)
