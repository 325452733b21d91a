# Bank $01 $E800-$EFFF: the tile expanders of the WRAM-port build, the
# request dispatch, the gate entries of the field's walker and its movement
# handlers.
game_fake_test(game_unit_01_E800_structure_test bank_01/unit_01_E800_structure_test.cpp)
game_console_test(game_unit_01_E800_console_test bank_01/unit_01_E800_console_test.cpp SHARDS 13)
game_console_test(game_unit_01_E800_body_console_test bank_01/unit_01_E800_body_console_test.cpp SHARDS 17)
game_console_test(game_unit_01_E800_moves_console_test bank_01/unit_01_E800_moves_console_test.cpp SHARDS 20)
