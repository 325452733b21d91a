# $00:9000-$97FF: arithmetic, random numbers, bit flags, sound queue, record pairs.
game_fake_test(game_unit_9000_structure_test bank_00/unit_00_9000_structure_test.cpp)
game_fake_test(game_unit_9000_routines_test bank_00/unit_00_9000_routines_test.cpp)
game_bridge_test(game_unit_9000_differential_test bank_00/unit_00_9000_differential_test.cpp SHARDS 3)
# The sound-queue flush with the bank $0D sound routine.
game_bridge_test(game_unit_9000_sound_test bank_00/unit_00_9000_sound_test.cpp)
# What the routines give back, in every M/X state (native or interpreted).
game_bridge_test(game_unit_9000_results_test bank_00/unit_00_9000_results_test.cpp)
# The multiplier, divider and random byte on the console.
game_console_test(game_unit_9000_console_test bank_00/unit_00_9000_console_test.cpp)
# The row table: clear, fill, flag columns, block totals, row values.
game_fake_test(game_unit_9000_rows_routines_test bank_00/unit_00_9000_rows_routines_test.cpp)
game_bridge_test(game_unit_9000_rows_test bank_00/unit_00_9000_rows_test.cpp)
game_bridge_test(game_unit_9000_rows_differential_test bank_00/unit_00_9000_rows_differential_test.cpp)
game_bridge_test(game_unit_9000_values_differential_test bank_00/unit_00_9000_values_differential_test.cpp)
