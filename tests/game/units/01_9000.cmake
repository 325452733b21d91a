# Bank $01 $9000-$97FF: the walking step, poses, the tilemap block, sprite
# scripts, the script walker, the bank-$07 lookup and the $0500 record.
game_fake_test(game_unit_01_9000_structure_test bank_01/unit_01_9000_structure_test.cpp)
game_fake_test(game_unit_01_9000_guards_test bank_01/unit_01_9000_guards_test.cpp)
game_console_test(game_unit_01_9000_walk_console_test bank_01/unit_01_9000_walk_console_test.cpp SHARDS 3)
game_console_test(game_unit_01_9000_sprites_console_test bank_01/unit_01_9000_sprites_console_test.cpp SHARDS 2)
