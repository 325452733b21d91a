// The dashboard headless: the page lookup, the column switch at 820
// pixels, the three wide layouts over recording pages, and the player tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/model/cards_paks.h"
#include "launcher/pages/dashboard/dashboard.h"
#include "launcher/ui/binding_names.h"
#include "tests/launcher/frame/frame_fixture.h"

namespace {

// One call of a recording page: which page, in which window, and the values the dashboard's layout
// globals had at that moment. Reading them after the frame would miss flags that are set only
// while a page draws.
struct Drawn {
  std::string id, window;
  float y = 0;  // the cursor's local y when the page began
  bool fill = false, compact = false;
};
// Filled by record() and cleared by body() at the start of each frame, so after several frames it
// holds only the last one.
std::vector<Drawn> g_drawn;

// The last component of the current window's name, without its id suffix.
std::string window_id() {
  // ImGui names a child window "parent/name_" followed by a hexadecimal id.
  // "##body/dash_l_1A2B3C4D" first becomes "dash_l_1A2B3C4D", and cutting at the last underscore
  // leaves "dash_l" with its own underscore intact. "##body" has neither mark and comes back
  // whole.
  std::string n = ImGui::GetCurrentWindow()->Name;
  n = n.substr(n.rfind('/') == std::string::npos ? 0 : n.rfind('/') + 1);
  const size_t cut = n.rfind('_');
  return cut == std::string::npos ? n : n.substr(0, cut);
}

// A page's draw callback has no argument that says which page it is, so the index is built into
// the function type. N must match the row's place in kRows, or the recorded id is wrong.
template <int N>
void record(LauncherModel*, const LauncherTheme*) {
  static const char* const kIds[] = {"game", "controller", "save", "tpak", "identity"};
  g_drawn.push_back({kIds[N], window_id(), ImGui::GetCursorPosY(), dashboard_game_fill, dashboard_save_compact});
  // The fixed height of 40 is what the spacing test below counts on.
  ImGui::Dummy(ImVec2(50, 40));
}

const LauncherPage kRows[5] = {{"game", 0, 0, nullptr, record<0>},
                               {"controller", 0, 1, nullptr, record<1>},
                               {"save", 0, 2, nullptr, record<2>},
                               {"tpak", 0, 1, nullptr, record<3>},
                               {"identity", 0, 1, nullptr, record<4>}};

// Builds a page set from a list of names and leaves the rest null. A substring search is enough
// because none of the five ids occurs inside another. The slots array must keep the order of
// kRows.
DashboardPages pages(const std::string& which) {
  DashboardPages p{};
  const LauncherPage** slots[5] = {&p.game, &p.controller, &p.save, &p.tpak, &p.identity};
  for (int i = 0; i < 5; ++i)
    if (which.find(kRows[i].id) != std::string::npos) *slots[i] = &kRows[i];
  return p;
}

// Joins the recorded calls in drawing order as "page@window", for example "game@dash_l
// controller@dash_r", so one comparison checks both order and placement.
std::string order() {
  std::string s;
  for (const Drawn& d : g_drawn) s += (s.empty() ? "" : " ") + d.id + "@" + d.window;
  return s;
}

class Dashboard : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_host_snes(host_);
    m_ = f_.init(host_.get());
    // Tests change fields of the system descriptor, so the model is pointed at a private copy and
    // the original stays as it was.
    system_ = *m_->system;
    m_->system = &system_;
  }
  // The dashboard inside a body of the given height.
  std::function<void()> body(int width, const DashboardPages* p, float height = 600) {
    // The pointer p is captured, not the pages, so the DashboardPages must outlive the callback. A
    // null p goes through draw_dashboard, which chooses the pages itself.
    return [=, this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2((float)width, height));
      ImGui::Begin("##body", nullptr, ImGuiWindowFlags_NoDecoration);
      g_drawn.clear();
      if (p)
        draw_dashboard_pages(m_, &f_.theme(), width, *p);
      else
        draw_dashboard(m_, &f_.theme(), width);
      ImGui::End();
    };
  }
  FrameFixture f_;
  FakeHost host_;
  LauncherModel* m_ = nullptr;
  SystemDescriptor system_{};
};

TEST_F(Dashboard, ThePageLookupKeepsListedVisiblePagesOnly) {
  const char* const list[] = {"game", "solar", "nosuch", nullptr};
  EXPECT_EQ(find_visible_page(list, "game", m_), find_page_by_name("game")) << "no predicate: always visible";
  EXPECT_EQ(find_visible_page(list, "solar", m_), nullptr) << "this title has no solar sensor";
  // Visibility is worked out on each lookup, so changing the model is enough to make the listed
  // page appear.
  m_->solar_sensor_offered = 1;
  EXPECT_EQ(find_visible_page(list, "solar", m_), find_page_by_name("solar"));
  EXPECT_EQ(find_visible_page(list, "nosuch", m_), nullptr) << "listed, but not in the table";
  EXPECT_EQ(find_visible_page(list, "video", m_), nullptr) << "in the table, not listed";
  EXPECT_EQ(find_visible_page(nullptr, "game", m_), nullptr);
  EXPECT_EQ(find_visible_page(list, nullptr, m_), nullptr);
  EXPECT_FALSE(page_is_visible(nullptr, m_));
  EXPECT_EQ(find_page_by_name(nullptr), nullptr);
}

TEST_F(Dashboard, ThisTitleGetsOneColumnBelow820PixelsAndTwoFrom820) {
  for (int width : {819, 820}) {
    SCOPED_TRACE(width);
    for (int i = 0; i < 2; ++i) f_.frame(body(width, nullptr));
    EXPECT_NEAR(dashboard_body_height, 600, 0.5f);
    ImGuiWindow* left = child_window("dash_l");
    if (width == 819) {
      EXPECT_EQ(left, nullptr);
      EXPECT_FALSE(dashboard_game_fill);
    } else {
      ASSERT_NE(left, nullptr);
      EXPECT_NEAR(left->Size.x, 400, 0.5f);
      ASSERT_NE(child_window("dash_r"), nullptr);
      EXPECT_TRUE(dashboard_game_fill);
    }
  }
}

TEST_F(Dashboard, TheLayoutsPlaceTheirPagesInTheirColumns) {
  // In these wide rows a set without the controller page draws the game page at most: "game tpak"
  // and "game save" lose their second page, and "tpak identity" draws nothing. The game page fills
  // its column only when the set has no save page and the system has no cards, so "game save" does
  // not fill even though save is not drawn.
  const struct {
    const char* pages;
    bool cards;
    int width;
    const char* order;
    bool fill;
  } cases[] = {
      {"game controller tpak identity", false, 1100, "game@dash_l controller@dash_r tpak@dash_r identity@dash_r", true},
      {"controller tpak", false, 1100, "controller@dash_r tpak@dash_r", false},
      {"game tpak", false, 1100, "game@dash_l", true},
      {"tpak identity", false, 1100, "", false},
      {"game controller tpak identity save", true, 1100,
       "game@dash_l controller@dash_r tpak@dash_r identity@dash_r save@dash_r", false},
      {"controller save", true, 1100, "controller@dash_r save@dash_r", false},
      {"game controller tpak save", false, 1100, "game@dash_l controller@dash_r tpak@dash_r save@dash_r", false},
      {"game save", false, 1100, "game@dash_l", false},
      {"save tpak", false, 1100, "", false},
      {"game controller tpak identity save", false, 819, "game@##body controller@##body tpak@##body identity@##body save@##body",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pages) + (c.cards ? " with cards" : ""));
    system_.memory_cards_offered = c.cards;
    const DashboardPages p = pages(c.pages);
    // Starts the flag at the opposite of the expected value, so a layout that forgot to set it
    // would fail.
    dashboard_game_fill = !c.fill;
    f_.frame(body(c.width, &p));
    EXPECT_EQ(order(), c.order);
    for (const Drawn& d : g_drawn) {
      if (d.id == "game") {
        EXPECT_EQ(d.fill, c.fill);
      }
    }
  }
}

TEST_F(Dashboard, HiddenPlayerTabsLeaveTheControllerOutAndTheFirstPageGetsNoSpacer) {
  system_.memory_cards_offered = 1;
  m_->player_tabs_hidden = 1;
  const DashboardPages p = pages("game controller tpak save");
  f_.frame(body(1100, &p));
  ASSERT_EQ(order(), "game@dash_l tpak@dash_r save@dash_r");
  EXPECT_NEAR(g_drawn[1].y, 0.0f, 0.5f) << "no spacer before the first page";
  // Between the tops of the two pages lie the first page's 40 pixels, a spacer of the theme's gap,
  // and ImGui's item spacing once before and once after that spacer.
  EXPECT_NEAR(g_drawn[2].y - g_drawn[1].y, 40 + 2 * ImGui::GetStyle().ItemSpacing.y + f_.theme().gap, 0.5f);
}

TEST_F(Dashboard, ThreePlayersWithoutCardsKeepTheControllerAndTheRightColumnTall) {
  m_->player_slots = 3;
  const DashboardPages p = pages("game controller save");
  // The 60 pixel body is lower than both minimum heights checked below, so it shows that the
  // columns do not shrink with it. The 900 pixel body covers the roomy case.
  for (float height : {60.0f, 900.0f}) {
    SCOPED_TRACE(height);
    for (int i = 0; i < 2; ++i) f_.frame(body(1100, &p, height));
    ASSERT_EQ(order(), "game@dash_l controller@dash_ctrl save@dash_r");
    EXPECT_FALSE(g_drawn[2].compact == false) << "the save page is compact";
    EXPECT_FALSE(dashboard_save_compact) << "only while it draws";
    ImGuiWindow* right = child_window("dash_r");
    ImGuiWindow* ctrl = child_window("dash_ctrl");
    ASSERT_NE(right, nullptr);
    ASSERT_NE(ctrl, nullptr);
    EXPECT_GE(right->Size.y, 80.0f);
    EXPECT_GE(ctrl->Size.y, 100.0f);
  }
  // With two players the controller returns to the right column and the save page is no longer
  // compact.
  m_->player_slots = 2;
  f_.frame(body(1100, &p));
  EXPECT_EQ(order(), "game@dash_l controller@dash_r save@dash_r");
  EXPECT_FALSE(g_drawn[2].compact);
}

class PlayerTabs : public Dashboard {
 protected:
  std::function<void()> tabs() {
    return [this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(600, 400));
      ImGui::Begin("##tabs", nullptr, ImGuiWindowFlags_NoDecoration);
      // The popup is opened and submitted before the tabs in the same frame, so the tabs see it as
      // open. EndPopup may be called only when BeginPopup returned true.
      if (popup_) {
        ImGui::OpenPopup("menu");
        if (ImGui::BeginPopup("menu")) ImGui::EndPopup();
      }
      port_ = draw_player_tabs(m_, &f_.theme());
      ImGui::End();
    };
  }
  bool popup_ = false;
  int port_ = -1;
};

TEST_F(PlayerTabs, OnePlayerHasNoStripAndAPortMaskNamesItsPorts) {
  m_->player_slots = 1;
  char labels[8][48];
  uint8_t marks[8];
  f_.frame(tabs());
  EXPECT_EQ(port_, 0);
  EXPECT_EQ(player_tab_labels(m_, labels, marks), 0);
  EXPECT_FALSE(f_.has("##tab")) << "no strip";
  m_->player_slots = 4;
  // Bits 1 and 3 are set, so just ports 1 and 3 get tabs. Ports count from 0 and labels from 1,
  // which makes them "Player 2" and "Player 4".
  m_->player_port_mask = (1u << 1) | (1u << 3);
  m_->settings.input_source[3] = 2;
  ASSERT_EQ(player_tab_labels(m_, labels, marks), 2);
  EXPECT_STREQ(labels[0], "Player 2");
  EXPECT_STREQ(labels[1], "Player 4");
  EXPECT_EQ(marks[0], 0);
  EXPECT_EQ(marks[1], 0) << "a Gamepad player on port 3 and no pad plugged in";
  // The list of pads is shared by the whole process, so it is cleared before use and again
  // afterwards, which also leaves the keyboard check without a pad.
  LauncherConnectedGamepads* pads = launcher_connected_gamepads();
  *pads = LauncherConnectedGamepads{};
  pads->entries[pads->count++].id = 5;
  ASSERT_EQ(player_tab_labels(m_, labels, marks), 2);
  EXPECT_EQ(marks[1], 1) << "the pad drives the player on port 3";
  *pads = LauncherConnectedGamepads{};
  m_->settings.input_source[3] = 1;
  ASSERT_EQ(player_tab_labels(m_, labels, marks), 2);
  EXPECT_EQ(marks[1], 1) << "the keyboard on port 3";
  f_.frame(tabs());
  EXPECT_TRUE(f_.has("##tab"));
  // The result is the port and not the tab's position: the first tab stands for port 1.
  EXPECT_EQ(port_, 1);
}

TEST_F(PlayerTabs, R1OnTheLastTabWrapsAndNothingStepsUnderAPopup) {
  m_->player_slots = 3;
  ImGuiIO& io = ImGui::GetIO();
  // ImGui's gamepad navigation needs both the config flag and the backend flag.
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
  io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
  // Press and release go into separate frames, so each call makes one fresh key press and the same
  // key can be pressed again later.
  auto press = [&](ImGuiKey key) {
    io.AddKeyEvent(key, true);
    f_.frame(tabs());
    io.AddKeyEvent(key, false);
    f_.frame(tabs());
  };
  launcher_select_player_tab(m_, 2);
  f_.frame(tabs());
  EXPECT_EQ(port_, 2);
  press(ImGuiKey_GamepadR1);
  EXPECT_EQ(launcher_selected_player_tab(m_), 0) << "wrapped to the first";
  press(ImGuiKey_GamepadL1);
  EXPECT_EQ(launcher_selected_player_tab(m_), 2) << "and back";
  popup_ = true;
  // Draws the popup for one frame before the key arrives, so it is already open when R1 is
  // pressed.
  f_.frame(tabs());
  press(ImGuiKey_GamepadR1);
  EXPECT_EQ(launcher_selected_player_tab(m_), 2) << "a popup is open";
}

}  // namespace
