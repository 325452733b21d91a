# Bank $02 $E000-$E7FF: tile expansion, block placement, slot update and the
# block-move set-ups.
game_fake_test(game_unit_02_E000_structure_test bank_02/unit_02_E000_structure_test.cpp)
game_fake_test(game_unit_02_E000_routines_test bank_02/unit_02_E000_routines_test.cpp)
game_console_test(game_unit_02_E000_console_test bank_02/unit_02_E000_console_test.cpp SHARDS 14)
