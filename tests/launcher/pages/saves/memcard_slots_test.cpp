// The saves page's memory cards headless: the tab labels' block counts,
// the grid's columns, the text column beside the missing picture, the
// pickers Browse and New ask for, and the host cards' controls.
#include <algorithm>
#include <cmath>
#include <string>

#include "launcher/model/cards_paks.h"
#include "launcher/pages/saves/memcard_slots.h"
#include "tests/launcher/fakes/fake_cards.h"
#include "tests/launcher/pages/saves/saves_fixture.h"

namespace {

class CardSlots : public SavesPageTest {
 protected:
  void SetUp() override {
    SavesPageTest::SetUp();
    m->system = launcher_system_profile("psx");
    // The tests below rely on this kind of card; a changed profile stops them here instead of
    // failing in their layout checks.
    ASSERT_EQ(m->system->card_kind, 2);
  }
};

TEST_F(CardSlots, TabLabelsCountOnlyTheFifteenLowBits) {
  char label[48];
  card_tab_label(0, 0x7u, label, sizeof label);
  EXPECT_STREQ(label, "Card 1 \xC2\xB7 3/15");
  // Bits 0 to 2 are the three used blocks. Bit 15 and bits 16 to 19 are set as well and must not
  // count, so the label stays at 3/15; a mask of all ones gives 15. The escaped bytes are a middle
  // dot in UTF-8.
  card_tab_label(1, 0x7u | 0x8000u | 0xF0000u, label, sizeof label);
  EXPECT_STREQ(label, "Card 2 \xC2\xB7 3/15");
  EXPECT_EQ(card_used_blocks(0xFFFFFFFFu), 15);
  // The section draws a tab per slot over the model's masks.
  m->card_usage_valid[0] = m->card_usage_valid[1] = 1;
  m->card_usage_mask[0] = 0x8007;
  frames([this] { draw_memory_card_section(m, &theme); });
  EXPECT_TRUE(seen("Browse"));
}

TEST_F(CardSlots, TheGridStacksWhenTwoCellsDoNotFit) {
  // Cells are at most 300 wide with a gap of 8, so two need 608: at 500 they stack, at exactly 608
  // they stand side by side. Three need 916 and fit in 1000. A width below 300 shrinks the cell to
  // that width.
  const struct {
    float width;
    int cells, columns;
    float cell;
  } cases[] = {{500, 2, 1, 300}, {280, 2, 1, 280}, {608, 2, 2, 300}, {1000, 2, 2, 300}, {1000, 3, 3, 300},
               {200, 1, 1, 200}};
  for (const auto& c : cases) {
    const MemcardGrid g = memcard_grid_layout(c.width, 8, c.cells);
    EXPECT_EQ(g.columns, c.columns) << c.width << " " << c.cells;
    EXPECT_FLOAT_EQ(g.cell_width, c.cell) << c.width << " " << c.cells;
  }
  // Offering the quick mods gives the grid a second cell; in a page 500 wide it must land under
  // the card's cell.
  m->quick_mods_offered = 1;
  frames([this] {
    ImGui::BeginChild("page", ImVec2(500, 800));
    draw_memory_card_grid(m, &theme, 1);
    ImGui::EndChild();
  });
  ImGuiWindow* card = nullptr;
  ImGuiWindow* quick = nullptr;
  for (ImGuiWindow* w : GImGui->Windows) {
    const std::string name = w->Name;
    if (!w->Active) continue;
    // The cells' own child windows carry the cell's name inside theirs, so names with "mcp" are
    // left out to find the cell itself.
    if (name.find("/mcc0_") != std::string::npos && name.find("mcp") == std::string::npos) card = w;
    if (name.find("/mcc1_") != std::string::npos && name.find("mcp") == std::string::npos) quick = w;
  }
  ASSERT_TRUE(card && quick);
  EXPECT_FLOAT_EQ(card->Pos.x, quick->Pos.x) << "one column";
  EXPECT_GE(quick->Pos.y, card->Pos.y + card->Size.y);
  EXPECT_FLOAT_EQ(card->Size.x, 300);
}

TEST_F(CardSlots, WithoutThePictureTheTextColumnStartsBesideTheBlank) {
  frames([this] { draw_card_slot_row(m, &theme, 0); });
  // The blank keeps the width the picture would have had, so the text starts at 97.4634 plus the
  // gap: 14 in the row, 18 in the wide layout.
  EXPECT_NEAR(rect("Enabled").Min.x, 0 + 97.4634f + 14, 0.01f);
  frames([this] { draw_card_slot_wide(m, &theme, 0); });
  EXPECT_NEAR(rect("Enabled").Min.x, 0 + 97.4634f + 18, 0.01f);
  EXPECT_GE(rect("Browse").Max.y, 0.0f);
}

TEST_F(CardSlots, BrowseAndNewAskWithTheCardPatterns) {
  fake("zenity", prints(path("card.mcd")));
  frames([this] { draw_card_slot_row(m, &theme, 1); });
  click("Browse");
  EXPECT_NE(runs().find("--title=Select memory card image"), std::string::npos) << runs();
  EXPECT_NE(runs().find("--file-filter=PS1 memory card (.mcd .mcr .mc) | *.mcd *.mcr *.mc\n"), std::string::npos)
      << runs();
  EXPECT_STREQ(m->settings.memory_card_path[1], path("card.mcd").c_str());
  fake("zenity", prints(path("new.mcd")));
  click("New");
  EXPECT_NE(runs().find("--save"), std::string::npos);
  EXPECT_NE(runs().find("--title=Create new memory card"), std::string::npos);
  EXPECT_NE(runs().find("--file-filter=PS1 memory card (.mcd) | *.mcd *.mcr *.mc\n"), std::string::npos) << runs();
  EXPECT_TRUE(exists(path("new.mcd"))) << "a blank card was written";
  EXPECT_STREQ(m->settings.memory_card_path[1], path("new.mcd").c_str());
}

class HostCards : public SavesPageTest {
 protected:
  void SetUp() override {
    SavesPageTest::SetUp();
    // The profile is copied so that its card kind can be changed without touching the shared one.
    // The model keeps pointers to the copy and to the service table, so both are members.
    profile_ = *launcher_system_profile("psx");
    profile_.card_kind = 3;
    m->system = &profile_;
    cards_.table.info = slots_;
    m->memory_card_provider = &cards_.table;
  }
  std::function<void()> slot(int i) {
    return [this, i] { draw_host_card_slot(m, &theme, i); };
  }
  SystemDescriptor profile_{};
  FakeCardService cards_;
  // The null entry in the middle is counted in the 3 and must be skipped; the dialog's filter then
  // names .raw and .gci alone.
  const char* patterns_[3] = {"*.raw", nullptr, "*.gci"};
  // The second slot gives no texts at all, so its row has to fall back to "Card 2" and "No card".
  HostCardSlotInfo slots_[2] = {{"Slot A", "Insert a card", patterns_, 3, "Host card"}, {nullptr, nullptr, nullptr, 0, nullptr}};
};

// The service decides which control a slot has: Enabled for cards that can be switched on and off,
// Eject for the others, greyed while the slot is empty.
TEST_F(HostCards, ToggleableCardsHaveNoEjectAndOthersNoEnabled) {
  cards_.table.toggleable = 1;
  frames(slot(0));
  EXPECT_TRUE(seen("Enabled"));
  EXPECT_FALSE(seen("Eject"));
  EXPECT_TRUE(shows("Insert a card"));
  cards_.table.toggleable = 0;
  frames(slot(1));
  EXPECT_FALSE(seen("Enabled"));
  EXPECT_TRUE(seen("Eject"));
  EXPECT_TRUE(disabled("Eject")) << "no card in the slot";
  EXPECT_TRUE(shows("Card 2"));
  EXPECT_TRUE(shows("No card"));
}

TEST_F(HostCards, BrowseAsksWithTheSlotsPatternsAndOpensTheCard) {
  fake("zenity", prints("/cards/mine.raw"));
  frames(slot(0));
  click("Browse");
  EXPECT_NE(runs().find("--title=Slot A"), std::string::npos) << runs();
  EXPECT_NE(runs().find("--file-filter=Host card (.raw, .gci) | *.raw *.gci\n"), std::string::npos) << runs();
  ASSERT_FALSE(cards_.log.empty());
  EXPECT_EQ(cards_.log[0], "open 0 /cards/mine.raw");
  // The setting takes the path that the service reports for the opened card, not the one chosen in
  // the dialog.
  EXPECT_STREQ(m->settings.memory_card_path[0], "/cards/opened.mcd");
  frames(slot(0));
  EXPECT_FALSE(disabled("Eject"));
  click("Eject");
  // Ejecting is a "set" with an empty path, so the log entry ends right after the space.
  EXPECT_NE(std::find(cards_.log.begin(), cards_.log.end(), "set 0 "), cards_.log.end()) << "an empty path in plain mode";
}

TEST_F(HostCards, InGameEveryControlIsOffAndTheNoticeShows) {
  m->ingame_mode = 1;
  // Both modes are drawn, because each has a different control beside Browse and New that a
  // running game must switch off.
  for (uint32_t toggleable : {0u, 1u}) {
    cards_.table.toggleable = toggleable;
    frames(slot(0));
    EXPECT_TRUE(disabled("Browse"));
    EXPECT_TRUE(disabled("New"));
    EXPECT_TRUE(disabled(toggleable ? "Enabled" : "Eject"));
    EXPECT_TRUE(shows("Close the game before changing memory cards."));
  }
}

TEST_F(HostCards, TheSectionShowsBlocksAndTheHostsMessages) {
  m->card_info_ready[0] = 1;
  // Of the card's 59 blocks 12 are used, shown as "12 / 59". The card's own error and the host's
  // message come from separate fields and must both appear.
  m->card_info[0] = LauncherCardInfo{0, 59, 12, "card damaged"};
  launcher_copy_text(m->card_message[0], sizeof m->card_message[0], "The host rejected this memory card.");
  frames([this] { draw_host_card_section(m, &theme); });
  EXPECT_TRUE(shows("12 / 59"));
  EXPECT_TRUE(shows("card damaged"));
  EXPECT_TRUE(shows("The host rejected this memory card."));
}

}  // namespace
