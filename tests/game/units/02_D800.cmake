# Bank $02 $D800-$DFFF: record bytes and block registers, the range-table
# lookup, the sub-picture tables, the routine-table call, the zero fill and
# the record unpack.
game_fake_test(game_unit_02_D800_structure_test bank_02/unit_02_D800_structure_test.cpp)
target_compile_definitions(game_unit_02_D800_structure_test PRIVATE
  GAME_UNIT_SOURCE="${CMAKE_BINARY_DIR}/game/generated/bank_02_D800.cpp")
game_fake_test(game_unit_02_D800_routines_test bank_02/unit_02_D800_routines_test.cpp)
game_console_test(game_unit_02_D800_console_test bank_02/unit_02_D800_console_test.cpp SHARDS 12)
