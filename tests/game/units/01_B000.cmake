# Bank $01 $B000-$BFFF: slot searches, slot sprites, allocation and release,
# the map object list walk, object stepping, the argument-byte handlers and the
# frame-job routines, the map-changing events, the metatile copy lists and the
# object frame redraw.
game_fake_test(game_unit_01_B000_structure_test bank_01/unit_01_B000_structure_test.cpp)
game_fake_test(game_unit_01_B000_routines_test bank_01/unit_01_B000_routines_test.cpp)
game_console_test(game_unit_01_B000_console_test bank_01/unit_01_B000_console_test.cpp SHARDS 6)
game_console_test(game_unit_01_B000_steps_test bank_01/unit_01_B000_steps_test.cpp SHARDS 12)
game_console_test(game_unit_01_B000_jobs_test bank_01/unit_01_B000_jobs_test.cpp SHARDS 8)
game_console_test(game_unit_01_B000_requests_test bank_01/unit_01_B000_requests_test.cpp SHARDS 2)
game_console_test(game_unit_01_B000_metatiles_test bank_01/unit_01_B000_metatiles_test.cpp SHARDS 2)
game_console_test(game_unit_01_B000_events_test bank_01/unit_01_B000_events_test.cpp SHARDS 2)
