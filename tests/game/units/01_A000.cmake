# Bank $01 $A000-$A7FF: the field sprite update (gate, mode choice with the
# copy of the map-object layout $01:E634-$E73B, object placement).
game_fake_test(game_unit_01_A000_structure_test bank_01/unit_01_A000_structure_test.cpp)
game_fake_test(game_unit_01_A000_sprites_test bank_01/unit_01_A000_sprites_test.cpp)
game_console_test(game_unit_01_A000_sprites_console_test bank_01/unit_01_A000_sprites_console_test.cpp SHARDS 4)
# The colour-cycle sets and colour cycling, the field set-up sequences, the
# batch copy, the object list load and the record build.
game_fake_test(game_unit_01_A000_setup_test bank_01/unit_01_A000_setup_test.cpp)
game_console_test(game_unit_01_A000_colours_console_test bank_01/unit_01_A000_colours_console_test.cpp SHARDS 2)
game_console_test(game_unit_01_A000_objects_console_test bank_01/unit_01_A000_objects_console_test.cpp SHARDS 6)
