# Bank $02 $A800-$AFFF: the choice routines, the shared choice body and its
# entries, the threshold entries, the record word tests and the
# counter-indexed hand-overs.
game_fake_test(game_unit_02_A800_structure_test bank_02/unit_02_A800_structure_test.cpp)
target_compile_definitions(game_unit_02_A800_structure_test PRIVATE
  GAME_UNIT_SOURCE="${CMAKE_BINARY_DIR}/game/generated/bank_02_A800.cpp")
game_fake_test(game_unit_02_A800_routines_test bank_02/unit_02_A800_routines_test.cpp)
game_console_test(game_unit_02_A800_console_test bank_02/unit_02_A800_console_test.cpp SHARDS 17)
