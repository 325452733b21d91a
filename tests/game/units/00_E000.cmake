# $00:E000-$EFFF: the byte buffer record and flush, the bitmap pixel write.
game_fake_test(game_unit_E000_structure_test bank_00/unit_00_E000_structure_test.cpp)
game_fake_test(game_unit_E000_routines_test bank_00/unit_00_E000_routines_test.cpp)
game_bridge_test(game_unit_E000_differential_test bank_00/unit_00_E000_differential_test.cpp)
# The area clear and the pixel offset on the console's hardware multiplier.
game_console_test(game_unit_E000_console_test bank_00/unit_00_E000_console_test.cpp)
