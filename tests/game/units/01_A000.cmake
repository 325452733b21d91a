# Bank $01 $A000-$A7FF: the field sprite update (gate, mode choice with the
# copy of the map-object layout $01:E634-$E73B, object placement).
game_fake_test(game_unit_01_A000_structure_test unit_01_A000_structure_test.cpp)
game_fake_test(game_unit_01_A000_sprites_test unit_01_A000_sprites_test.cpp)
game_console_test(game_unit_01_A000_sprites_console_test unit_01_A000_sprites_console_test.cpp SHARDS 3)
