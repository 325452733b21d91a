# Bank $01 $C000-$C7FF: the map block stamp, the spot lookups and flags, the
# stepped update and the re-stamp walk.
game_fake_test(game_unit_01_C000_structure_test unit_01_C000_structure_test.cpp)
game_fake_test(game_unit_01_C000_routines_test unit_01_C000_routines_test.cpp)
game_console_test(game_unit_01_C000_console_test unit_01_C000_console_test.cpp SHARDS 6)
