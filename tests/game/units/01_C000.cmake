# Bank $01 $C000-$C7FF: the figure handlers, the cell-ahead adoption, the
# marker, the location stack, $C208, the map block stamp, the spot lookups,
# the stepped update and the re-stamp walk.
game_fake_test(game_unit_01_C000_structure_test bank_01/unit_01_C000_structure_test.cpp)
game_fake_test(game_unit_01_C000_routines_test bank_01/unit_01_C000_routines_test.cpp)
game_console_test(game_unit_01_C000_console_test bank_01/unit_01_C000_console_test.cpp SHARDS 13)
game_console_test(game_unit_01_C000_figure_console_test bank_01/unit_01_C000_figure_console_test.cpp SHARDS 14)
