# $00:8800-$8FFF: tile streams, palette loads, VRAM and palette set-up.
game_fake_test(game_unit_8800_structure_test bank_00/unit_00_8800_structure_test.cpp)
game_fake_test(game_unit_8800_routines_test bank_00/unit_00_8800_routines_test.cpp)
game_bridge_test(game_unit_8800_differential_test bank_00/unit_00_8800_differential_test.cpp)
game_bridge_test(game_unit_8800_streams_test bank_00/unit_00_8800_streams_test.cpp SHARDS 3)
# The streams and the set-up routine on the console: VRAM and CGRAM.
game_console_test(game_unit_8800_streams_console_test bank_00/unit_00_8800_streams_test.cpp DEFINES GAME_HARNESS_CONSOLE=1)
