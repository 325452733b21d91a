# Bank $01 $8000-$87FF: field display set-up, record moves, DMA uploads.
game_fake_test(game_unit_01_8000_structure_test bank_01/unit_01_8000_structure_test.cpp)
game_fake_test(game_unit_01_8000_routines_test bank_01/unit_01_8000_routines_test.cpp)
game_console_test(game_unit_01_8000_console_test bank_01/unit_01_8000_console_test.cpp SHARDS 3)
game_fake_test(game_unit_01_8528_display_test bank_01/unit_01_8528_display_test.cpp)
game_console_test(game_unit_01_8528_console_test bank_01/unit_01_8528_console_test.cpp SHARDS 2)
