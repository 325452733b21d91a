# Bank $01 $C800-$CFFF: the object step and update pass, the cell step, the
# group switch, the sprite frame, the lookups, the cell advance and the VRAM
# routines.
game_fake_test(game_unit_01_C800_structure_test bank_01/unit_01_C800_structure_test.cpp)
game_fake_test(game_unit_01_C800_routines_test bank_01/unit_01_C800_routines_test.cpp)
game_console_test(game_unit_01_C800_console_test bank_01/unit_01_C800_console_test.cpp SHARDS 12)
