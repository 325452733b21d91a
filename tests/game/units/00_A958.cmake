# $00:A958-$B38B: memory stores, operand fetches, flag commands, accumulator
# arithmetic, variable reads, the word list and the no-op.
game_fake_test(game_unit_A958_stores_test bank_00/unit_00_A000_stores_test.cpp)
game_bridge_test(game_unit_A958_differential_test bank_00/unit_00_A000_stores_differential_test.cpp)
game_bridge_test(game_unit_AEA2_differential_test bank_00/unit_00_A000_flags_differential_test.cpp)
game_bridge_test(game_unit_B094_differential_test bank_00/unit_00_A000_arithmetic_differential_test.cpp)
