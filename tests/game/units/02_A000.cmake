# Bank $02 $A000-$A7FF: the table conversions, the main battle routine, the
# largest-word test, the packed flag words and the store at $10D1.
game_fake_test(game_unit_02_A000_structure_test bank_02/unit_02_A000_structure_test.cpp)
target_compile_definitions(game_unit_02_A000_structure_test PRIVATE
  GAME_UNIT_SOURCE="${CMAKE_BINARY_DIR}/game/generated/bank_02_A000.cpp")
game_fake_test(game_unit_02_A000_routines_test bank_02/unit_02_A000_routines_test.cpp)
game_fake_test(game_unit_02_A000_battle_test bank_02/unit_02_A000_battle_test.cpp)
game_console_test(game_unit_02_A000_console_test bank_02/unit_02_A000_console_test.cpp SHARDS 4)
game_console_test(game_unit_02_A000_battle_console_test bank_02/unit_02_A000_battle_console_test.cpp SHARDS 18)
