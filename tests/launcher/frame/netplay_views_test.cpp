// Views 8 and 9 headless over the SNES host (no service) and a PlayStation
// host whose in-process fake service scripts the sign-in state, with the
// views' clock injected.
#include <gtest/gtest.h>

#include "launcher/frame/netplay_views.h"
#include "tests/launcher/frame/screens_fixture.h"

namespace {

// Seconds, as the views read them through test_clock. A test moves time by assigning here, so no
// test sleeps.
double g_now = 100.0;
double test_clock() { return g_now; }

// A test calls snes() or online() first, which sets m_ (null until then), then draws a view with
// show() and reads what the fixture recorded.
class NetplayViews : public ::testing::Test {
 protected:
  void SetUp() override {
    // g_now outlives a test, so it is put back before the views can read it.
    g_now = 100.0;
    netplay_views_set_clock(test_clock);
  }
  void TearDown() override { netplay_views_set_clock(nullptr); }
  void snes() {
    fake_host_snes(host_);
    m_ = f_.init(host_.get());
  }
  // The PlayStation host with the scripted service, sign-in available.
  void online(int32_t state) {
    // The states as the tests use them: 1 is the saved sign-in still being checked, 2 signed in, 3
    // a failed sign-in. The service table goes into the config before init, since the model is
    // made from that host.
    fake_host_playstation(host_);
    host_.netplay.script_sign_in();
    host_.netplay.accounts = 1;
    host_.netplay.sign_in = state;
    host_.config.netplay_service = host_.netplay.table();
    m_ = f_.init(host_.get());
    ASSERT_TRUE(m_->netplay_offered);
  }
  // Draws the view given by number, whatever m_->current_view says; current_view only shows where
  // a view led. The padding is added on both sides so that the content is exactly width wide.
  std::function<void()> view(int which, float width = 1000) {
    return [this, which, width] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(width + 2 * ImGui::GetStyle().WindowPadding.x, 700));
      ImGui::Begin("##body", nullptr, ImGuiWindowFlags_NoDecoration);
      if (which == 8)
        draw_netplay_mode_view(m_, &f_.theme());
      else
        draw_sign_in_view(m_, &f_.theme());
      ImGui::End();
    };
  }
  void show(int which, float width = 1000) { f_.frames(2, view(which, width)); }
  // Null when the card was not drawn, so the tests assert it before reading it.
  const ScreenItem* card(const char* id) const {
    return f_.item_id(screen_item_id("##body", {id, "##card"}));
  }
  ScreensFixture f_;
  FakeHost host_;
  LauncherModel* m_ = nullptr;
};

// This title: no service, so online play is off, no status line, and the
// LAN card leads to the lobby browser with the LAN mode.
TEST_F(NetplayViews, WithoutAServiceOnlyTheLanCardLeadsOn) {
  snes();
  m_->current_view = LAUNCHER_VIEW_NETPLAY_MODE;
  show(8);
  EXPECT_TRUE(f_.drew("Online play is not available in this build.")) << f_.text();
  for (const char* s : {"Signed in as", "Checking your saved", "Not signed in"}) EXPECT_FALSE(f_.drew(s)) << s;
  ASSERT_TRUE(card("online") && card("lan"));
  EXPECT_TRUE(card("online")->disabled);
  EXPECT_FALSE(card("lan")->disabled);
  f_.click(card("online")->rect.GetCenter(), view(8));
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_NETPLAY_MODE);
  // A stale status and error are planted so that the checks below prove the click cleared them.
  launcher_copy_text(m_->netplay_status, sizeof m_->netplay_status, "old");
  m_->netplay_error = 1;
  f_.click(card("lan")->rect.GetCenter(), view(8));
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_NETPLAY);
  // Mode 1 is the LAN; the signed-in tests expect 2 for online play.
  EXPECT_EQ(m_->netplay_front.network_mode, 1);
  EXPECT_EQ(m_->netplay_error, 0);
  EXPECT_STREQ(m_->netplay_status, "");
}

// The saved sign-in check: disabled for its first 5 seconds, then enabled
// with the "still checking" status line.
TEST_F(NetplayViews, TheSavedSignInCheckHoldsTheOnlineCardForFiveSeconds) {
  online(1);
  show(8);
  // 4 s after the start at 100, still inside the 5; 106 below is 6 s, past them.
  g_now = 104.0;
  show(8);
  ASSERT_TRUE(card("online"));
  EXPECT_TRUE(card("online")->disabled);
  EXPECT_TRUE(f_.drew("Checking your saved sign-in…")) << f_.text();
  g_now = 106.0;
  show(8);
  EXPECT_FALSE(card("online")->disabled);
  EXPECT_TRUE(f_.drew("Still checking your saved sign-in. Online play requires sign-in.")) << f_.text();
  EXPECT_TRUE(f_.drew("Find players on the lobby server."));
  EXPECT_GT(host_.netplay.polls, 0);
  // Not signed in yet: the card leads to the sign-in view.
  f_.click(card("online")->rect.GetCenter(), view(8));
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_SIGN_IN);
}

TEST_F(NetplayViews, SignedInShowsTheAccountAndTheCardGoesOnline) {
  online(2);
  // Set after init, so the name drawn is the service's current one.
  host_.netplay.account = "Ada";
  show(8);
  EXPECT_TRUE(f_.drew("Signed in as")) << f_.text();
  EXPECT_TRUE(f_.drew("Ada"));
  f_.click(card("online")->rect.GetCenter(), view(8));
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_NETPLAY);
  EXPECT_EQ(m_->netplay_front.network_mode, 2);
  EXPECT_STREQ(m_->netplay_status, "Connecting to lobby server…");
}

TEST_F(NetplayViews, TheSignInViewMovesOnAtOnceWhenSignedIn) {
  online(2);
  m_->current_view = LAUNCHER_VIEW_SIGN_IN;
  // One frame, not show()'s two: the move has to happen in the first.
  f_.frame(view(9));
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_NETPLAY);
  EXPECT_EQ(m_->netplay_front.network_mode, 2);
  EXPECT_STREQ(m_->netplay_status, "Connecting to lobby server…");
  EXPECT_FALSE(f_.drew("SIGN IN")) << "nothing more drawn in that frame";
}

// The retry button after more than 10 s of waiting; a press restarts the wait.
TEST_F(NetplayViews, RetryShowsAfterTenSecondsAndHidesForTenMore) {
  online(1);
  show(9);
  EXPECT_TRUE(f_.drew("Waiting for Discord…"));
  // Exactly 10 s since the wait began at 100, which is not yet more than 10; 111 is.
  g_now = 110.0;
  show(9);
  EXPECT_FALSE(f_.has("Retry Discord Sign In"));
  g_now = 111.0;
  show(9);
  ASSERT_TRUE(f_.has("Retry Discord Sign In"));
  f_.click("Retry Discord Sign In", view(9));
  // One start in all: waiting alone asked for none.
  EXPECT_EQ(host_.netplay.logged("start_sign_in").size(), 1u);
  f_.frame(view(9));
  EXPECT_FALSE(f_.has("Retry Discord Sign In"));
  // The press at 111 restarted the wait: 120.5 is 9.5 s after it, 121.5 is 10.5 s.
  g_now = 120.5;
  show(9);
  EXPECT_FALSE(f_.has("Retry Discord Sign In"));
  g_now = 121.5;
  show(9);
  EXPECT_TRUE(f_.has("Retry Discord Sign In"));
}

TEST_F(NetplayViews, AFailedSignInWithoutATextReadsNotSignedInAlone) {
  online(3);
  host_.netplay.sign_in_error = "";
  show(8);
  EXPECT_TRUE(f_.drew("Not signed in")) << f_.text();
  // The dash only joins a reason to the line, so it goes when there is none.
  EXPECT_FALSE(f_.drew("Not signed in —"));
  show(9);
  EXPECT_TRUE(f_.has("Sign in with Discord"));
  // The sign-in view gives the reason by itself; the "Not signed in" wording belongs to the mode
  // view.
  EXPECT_FALSE(f_.drew("Not signed in"));
  host_.netplay.sign_in_error = "denied";
  show(8);
  EXPECT_TRUE(f_.drew("Not signed in — denied"));
  show(9);
  EXPECT_TRUE(f_.drew("denied"));
  f_.click("Sign in with Discord", view(9));
  EXPECT_EQ(host_.netplay.logged("start_sign_in").size(), 1u);
  f_.click("Back", view(9));
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_NETPLAY_MODE);
}

TEST_F(NetplayViews, CardsAre285At600And420At1000) {
  snes();
  // Two cards and the 24 gap take 594 of 600, and 864 of 1000.
  EXPECT_FLOAT_EQ(netplay_mode_card_width(600), 285);
  EXPECT_FLOAT_EQ(netplay_mode_card_width(1000), 420);
  for (float w : {600.0f, 1000.0f}) {
    show(8, w);
    ASSERT_TRUE(card("lan") && card("online"));
    // The 900 only tells the two tested widths apart; it is not the views' own limit.
    EXPECT_FLOAT_EQ(card("lan")->rect.GetWidth(), w > 900 ? 420 : 285);
    EXPECT_FLOAT_EQ(card("online")->rect.Min.x - card("lan")->rect.Max.x, 24);
  }
}

}  // namespace
