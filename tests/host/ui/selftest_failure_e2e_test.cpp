// End to end: the virtual-pad self-test's failures that end a run with
// status 4 (a screen that does not close, a pad binding that opens the
// wrong screen), and the pad-binding title's script.
#include "tests/host/ui/selftest_e2e_util.h"

namespace {

// A film strip that ignores B is closed by force at the 40th pump.
TEST_F(SelftestE2E, AScreenThatDoesNotCloseIsClosedByForceAndFails) {
  const ChildResult r = run(SELFTEST_HOST_EXE, "2", "124", nullptr, "1");
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_TRUE(has(r.err, "[overlay_selftest_pad] FAIL: rewind did not close from the pad within 40 pumps\n")) << r.err;
  EXPECT_TRUE(has(r.err, "rewind filmstrip CLOSED after 41 pumps")) << r.err;
  // Both screens did open, so the verdict is the earlier failure's.
  EXPECT_TRUE(has(r.err, "[overlay_selftest_pad] FAIL\n")) << r.err;
  EXPECT_FALSE(has(r.err, "never opened")) << r.err;
}

// Expecting the film strip from the binding while it opens the menu fails.
TEST_F(SelftestE2E, BindingThatOpensTheWrongScreenFails) {
  const ChildResult r = run(SELFTEST_BINDING_HOST_EXE, "2", "39", "1");
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_TRUE(has(r.err, "[state_menu_pad_selftest] actual modals save=1 rewind=0\n"
                         "[state_menu_pad_selftest] binding=1384 FAIL: opened=1 held-navigation-guard=1\n"))
      << r.err;
}

// On a title that binds the menu to a pad input, an ordinary Select+R
// reaches the game and the binding opens the menu.
TEST_F(SelftestE2E, BindingOpensTheMenuAndPlainSelectRReachesTheGuest) {
  const ChildResult r = run(SELFTEST_BINDING_HOST_EXE, "2", "39");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "[state_menu_pad_selftest] ordinary Select+R reached the guest without opening a menu\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "[state_menu_pad_selftest] actual modals save=1 rewind=0\n"
                         "[state_menu_pad_selftest] binding=1384 PASS: opened=1 held-navigation-guard=1\n"))
      << r.err;
}

}  // namespace
