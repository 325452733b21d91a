# Bank $02 $E800-$EFFF: slot objects, object sprite creation, OAM slot
# allocation, slot search, entry reset and high-table toggle.
game_fake_test(game_unit_02_E800_structure_test bank_02/unit_02_E800_structure_test.cpp)
game_fake_test(game_unit_02_E800_routines_test bank_02/unit_02_E800_routines_test.cpp)
game_console_test(game_unit_02_E800_console_test bank_02/unit_02_E800_console_test.cpp SHARDS 7)
game_bridge_test(game_unit_02_E800_stack_test bank_02/unit_02_E800_stack_test.cpp)
# The glyph strings, block clear, four-slot claim, number sprites and wait
# routine.
game_fake_test(game_unit_02_E800_glyphs_test bank_02/unit_02_E800_glyphs_test.cpp)
game_fake_test(game_unit_02_E800_numbers_test bank_02/unit_02_E800_numbers_test.cpp)
game_console_test(game_unit_02_E800_glyphs_console_test bank_02/unit_02_E800_glyphs_console_test.cpp SHARDS 5)
game_console_test(game_unit_02_E800_numbers_console_test bank_02/unit_02_E800_numbers_console_test.cpp SHARDS 4)
