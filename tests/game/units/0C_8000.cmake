# Bank $0C: records, byte steps, the word table, byte runs and scaling.
game_fake_test(game_unit_0C_structure_test bank_0C/unit_0C_structure_test.cpp)
game_console_test(game_unit_0C_console_test bank_0C/unit_0C_console_test.cpp)
game_fake_test(game_unit_0C_routines_test bank_0C/unit_0C_routines_test.cpp)
game_console_test(game_unit_0C_uploads_test bank_0C/unit_0C_uploads_test.cpp)
game_bridge_test(game_unit_0C_tileset_test bank_0C/unit_0C_tileset_test.cpp SHARDS 2)
