# Bank $01 $F000-$F7FF: the field movement services, the result-code and
# request entries, the facing reset and the table prelude.
game_fake_test(game_unit_01_F000_structure_test bank_01/unit_01_F000_structure_test.cpp)
game_console_test(game_unit_01_F000_console_test bank_01/unit_01_F000_console_test.cpp SHARDS 10)
game_console_test(game_unit_01_F000_entries_console_test bank_01/unit_01_F000_entries_console_test.cpp SHARDS 6)
