# Bank $01 $9800-$9FFF and the block-move entry $01:A00F: OAM shadow slots,
# slot-base frame scripts, the offset-table placement and slot record, the
# figure in four orientations and the tile-block list set-up.
game_fake_test(game_unit_01_9800_structure_test bank_01/unit_01_9800_structure_test.cpp)
game_fake_test(game_unit_01_9800_guards_test bank_01/unit_01_9800_guards_test.cpp)
game_console_test(game_unit_01_9800_console_test bank_01/unit_01_9800_console_test.cpp SHARDS 3)
