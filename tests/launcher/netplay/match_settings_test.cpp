// The match settings block drawn headless over the fake netplay service.
#include "launcher/netplay/match_settings.h"

#include <gtest/gtest.h>

#include "tests/launcher/netplay/dialog_fixture.h"

namespace {

// Draws the match settings block headless and checks what it leaves in the model and asks of the
// fake service. SetUp scripts a lobby, offers the service and resets the block's latch, then ties
// two service slots to fields of the fake. A test sets backend_delay or max_rtt, draws, and reads
// input_delay and input_prediction from m. An editable block takes the service's values once and
// then latches, while a read-only one takes them again at each draw.
class MatchSettings : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    fake.script_lobby();
    offer_service();
    // The reset takes no model, so the latch is state outside the fixture; a test could otherwise
    // start latched by the one before it.
    lobby_room_reset_match_settings();
    fake.set(32, +[](void* u) -> int32_t { return static_cast<FakeNetplay*>(u)->backend_delay; });
    fake.set(41, +[](void* u) -> int32_t { return static_cast<FakeNetplay*>(u)->max_rtt; });  // the prediction
  }
  std::function<void()> block(bool editable) {
    return [=, this] { draw_match_settings(m, &theme, m->netplay_service, editable); };
  }
};

TEST_F(MatchSettings, ReportedValuesAreLimited) {
  // Delay is held to 2..20 and prediction to 2..16: 25 becomes 20 and 40 becomes 16, while 7 and 9
  // pass unchanged.
  struct Case {
    int32_t delay, prediction, shown_delay, shown_prediction;
  } cases[] = {{0, 40, 2, 16}, {1, 2, 2, 2}, {25, 1, 20, 2}, {7, 9, 7, 9}};
  for (const Case& c : cases) {
    fake.backend_delay = c.delay;
    fake.max_rtt = c.prediction;
    draw(block(false));
    EXPECT_EQ(m->input_delay, c.shown_delay);
    EXPECT_EQ(m->input_prediction, c.shown_prediction);
  }
}

TEST_F(MatchSettings, TypedValuesAreLimitedAndSent) {
  fake.rollback = 1;
  m->manual_input_delay = 1;
  m->manual_input_prediction = 1;
  draw(block(true));
  // The shown delay has at most two digits, so two backspaces empty the box; the 1 is then raised
  // to 2 on Enter.
  type("##lobby_input_delay", "\b\b1");
  press_enter("##lobby_input_delay");
  EXPECT_EQ(m->input_delay, 2);
  ASSERT_FALSE(fake.logged("set_input_delay").empty());
  EXPECT_EQ(fake.logged("set_input_delay").back(), "set_input_delay(2)");
  // Ctrl+A selects the old number so that 99 replaces it, and Ctrl must be up again before the
  // digits are typed.
  ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, true);
  type("##lobby_input_prediction", "a");
  ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, false);
  type("##lobby_input_prediction", "99");
  press_enter("##lobby_input_prediction");
  EXPECT_EQ(m->input_prediction, 16);
  EXPECT_EQ(fake.logged("set_input_prediction").back(), "set_input_prediction(16)");
  EXPECT_TRUE(match_settings_latched()) << "the host's values load once";
}

TEST_F(MatchSettings, RollbackOffDisablesBothPredictionControls) {
  fake.rollback = 0;
  m->manual_input_prediction = 1;
  draw(block(true));
  EXPECT_TRUE(disabled("##manual_input_prediction"));
  EXPECT_TRUE(disabled("##lobby_input_prediction"));
  EXPECT_FALSE(disabled("##manual_input_delay"));
}

TEST_F(MatchSettings, ConnectionTypes) {
  // Static, because a lambda without captures can still read it; it outlives the test, hence the
  // reset to 2 at the end.
  static int32_t count = 2;
  fake.set(112, +[](void*) -> int32_t { return count; });
  fake.set(113, +[](void*, int32_t i, int32_t* id) -> const char* {
    *id = 10 + i;
    return i == 0 ? "Direct" : "Relay";
  });
  // The current type is 5, which matches neither listed id (10 and 11), so the block reports it as
  // unsupported.
  fake.set(114, +[](void*) -> int32_t { return 5; });
  draw(block(true));
  EXPECT_TRUE(shows("Unsupported connection type"));
  EXPECT_TRUE(shows("Connection type"));
  count = 0;
  draw(block(true));
  EXPECT_FALSE(shows("Connection type"));
  count = 2;
}

TEST_F(MatchSettings, AGuestFollowsTheServiceAndTheHostOnlyUntilTheLatch) {
  fake.backend_delay = 6;
  draw(block(true));
  EXPECT_EQ(m->input_delay, 6);
  fake.backend_delay = 9;
  draw(block(true));
  EXPECT_EQ(m->input_delay, 6) << "latched";
  draw(block(false));
  EXPECT_EQ(m->input_delay, 9);
  fake.backend_delay = 11;
  draw(block(false));
  EXPECT_EQ(m->input_delay, 11) << "every frame";
  lobby_room_reset_match_settings();
  fake.backend_delay = 4;
  draw(block(true));
  EXPECT_EQ(m->input_delay, 4);
}

}  // namespace
