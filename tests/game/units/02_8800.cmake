# Bank $02 $8800-$8FFF: the record selectors, the record lookup, the nibble
# unpacking, the slot set selection, the replacement slot search and the
# random clearing of record flag bits.
game_fake_test(game_unit_02_8800_structure_test bank_02/unit_02_8800_structure_test.cpp)
game_fake_test(game_unit_02_8800_routines_test bank_02/unit_02_8800_routines_test.cpp)
game_console_test(game_unit_02_8800_console_test bank_02/unit_02_8800_console_test.cpp SHARDS 4)
