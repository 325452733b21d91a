#include "tests/runtime/console/console_fixture.h"
TEST_F(ConsoleTest, Builds) { EXPECT_EQ(snes->cart->kind, CART_LOROM); }
