// The import-save modal, the disc widgets and the device and identity pages
// in a headless GUI context: clicks at the items' rectangles, the
// checklist's rows, the pak grid, and every page drawn for the
// PlayStation-like and N64-like hosts without a library assert.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/model_init.h"
#include "launcher/model/save_import.h"
#include "launcher/pages/dashboard/device_pages.h"
#include "launcher/pages/dashboard/disc_widgets.h"
#include "launcher/pages/page_draws.h"
#include "tests/launcher/fakes/fake_content.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/text/item_rects.h"
#include "tests/launcher/ui/kit_fixture.h"

namespace {

// Runs the launcher's draw functions in a headless GUI and checks both what appeared on screen and
// what the model holds afterwards. Most tests keep their draw calls in a lambda named body,
// because each frame has to submit the same widgets again for a click to reach them. The fixture
// joins a recorder of item rectangles, a simulated frame, a zeroed model and fake providers; a
// test finds an item by label or id and clicks its centre. Rectangles come from a frame already
// drawn, so a draw has to precede the first click. Helpers that only compute rows, headlines or
// layouts are called without a frame.
struct ModelFree {
  // The model comes from calloc, so it has to go back through free; delete would not match the
  // allocation.
  void operator()(LauncherModel* m) const { std::free(m); }
};
using ModelPtr = std::unique_ptr<LauncherModel, ModelFree>;
// Zeroed memory stands in for construction: flags start at 0, pointers at null and strings empty,
// so a test sets only the fields it depends on.
ModelPtr new_model() { return ModelPtr(static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)))); }

// Spelled as UTF-8 bytes, so the comparison does not depend on the encoding of this source file.
const char* const kDash = "\xE2\x80\x94";

class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    ItemRects::listen();
    kit_test_set_theme(&theme_);
    m_->system = launcher_system_profile("psx");
    m_->cfg_writes_forbidden = 1;
    // The model receives only the addresses of the fakes' tables. The fakes are declared after the
    // model and are therefore destroyed first, which works because free does not follow the
    // model's pointers.
    images_.add("Disc Game", "/d/disc.cue", true, true);
    m_->game_image_provider = &images_.provider;
    m_->save_import_provider = &saves_.table;
  }
  // The theme hook points at a fixture member, so it is reset here, before the members are
  // destroyed.
  void TearDown() override { kit_test_set_theme(nullptr); }
  // Two frames per draw: popups opened by the first frame and windows that size themselves to
  // their content have settled by the second, whose rectangles the tests read.
  void draw(const std::function<void()>& body) {
    frame_.frame(body);
    frame_.frame(body);
  }
  // Clicks the centre of the labelled item of the last frame.
  bool click(const std::string& label, const std::function<void()>& body) {
    // A missing label gives false and runs no frame. A disabled item is still found, so true says
    // the click was sent, not that it had an effect.
    ImRect r;
    if (!rects_.find(label, &r)) return false;
    frame_.click(r.GetCenter(), body);
    frame_.frame(body);
    return true;
  }
  // Combos and text fields report no label: they are found by their id
  // under the named window (or the child whose name holds it) and id path.
  ImGuiWindow* window(const char* part) {
    // Windows from earlier frames stay in the context's list, so the Active check is what limits
    // the search to those drawn now. The first name that contains the text wins.
    for (ImGuiWindow* w : GImGui->Windows)
      if (w->Active && std::strstr(w->Name, part)) return w;
    return nullptr;
  }
  bool find_item(const char* window_part, std::initializer_list<const char*> path, ImRect* out) {
    ImGuiWindow* w = window(window_part);
    if (!w) return false;
    ImGuiID id = w->ID;
    // Rebuilds the library's id stack: each string is hashed with the id before it as the seed.
    // The path must therefore list the PushID strings from the outside in and end with the
    // widget's own label, as in {"pak", "##pakkind"}.
    for (const char* p : path) id = ImHashStr(p, 0, id);
    return rects_.find_id(id, out);
  }
  // The click, and a frame for what it opened (a popup appears a frame
  // late, a field after its button's frame).
  bool click_item(const char* window_part, std::initializer_list<const char*> path, const std::function<void()>& body) {
    ImRect r;
    if (!find_item(window_part, path, &r)) return false;
    frame_.click(r.GetCenter(), body);
    frame_.frame(body);
    return true;
  }
  bool shown(const std::string& label) {
    ImRect r;
    return rects_.find(label, &r);
  }
  ItemRects rects_;
  KitFrame frame_;
  LauncherTheme theme_ = default_palette();
  ModelPtr m_ = new_model();
  FakeGameImages images_;
  FakeSaveImports saves_;
};

bool modal_shown() {
  // The library keeps a window's record after it closes, so a non-null result alone does not mean
  // the modal is open.
  ImGuiWindow* w = ImGui::FindWindowByName("Import save?");
  return w && w->Active;
}

void start_review(LauncherModel* m, FakeSaveImports& saves, std::vector<std::pair<int32_t, bool>> files) {
  // The list has to be in place before the preview asks the provider about the path. In each pair
  // the number is the file's id and the flag says whether it can be chosen.
  saves.list("/saves/memcard.mcr", std::move(files));
  launcher_preview_save_import(m, 0, "/saves/memcard.mcr");
  m->save_import_state = 0;  // the run loop took the preview
  // A fatal assertion in a helper returns from the helper only; the calling test carries on after
  // a failure here.
  ASSERT_TRUE(launcher_review_save_import(m, 0));
}

TEST_F(Pages, TheImportModalOffersEachSaveAndConfirmsTheChosenOne) {
  start_review(m_.get(), saves_, {{1, true}, {3, true}, {4, false}});
  // These names change after the review has started and the modal is still expected to show them,
  // so they are not fixed at review time.
  std::snprintf(saves_.files[0].name, sizeof saves_.files[0].name, "Slot A");
  saves_.files[1].name[0] = 0;  // offered by its id
  auto body = [&] { draw_import_save_modal(m_.get()); };
  draw(body);
  EXPECT_TRUE(modal_shown());
  EXPECT_TRUE(shown("Slot A"));
  EXPECT_TRUE(shown("Save 3"));
  ASSERT_TRUE(shown("Import Save"));
  EXPECT_FALSE(shown("Replace Save"));
  // The result is ignored because the disabled button is found and clicked all the same; the proof
  // is that the review still awaits a choice.
  click("Import Save", body);  // disabled until a file is chosen
  EXPECT_EQ(m_->save_import_awaiting_choice, 1);
  click("Save 4", body);  // a disabled file
  // Zero means no file is chosen, so the click on the disabled row must leave it there.
  EXPECT_EQ(m_->save_import_file_id, 0);
  ASSERT_TRUE(click("Save 3", body));
  EXPECT_EQ(m_->save_import_file_id, 3);
  ASSERT_TRUE(click("Import Save", body));
  // Confirming leaves state 2 and ends the wait for a choice, while cancelling, in the next test,
  // leaves state 0.
  EXPECT_EQ(m_->save_import_state, 2);
  EXPECT_EQ(m_->save_import_awaiting_choice, 0);
  EXPECT_STREQ(m_->save_import_message, "");
  draw(body);
  EXPECT_FALSE(modal_shown());
}

TEST_F(Pages, TheImportModalsOtherEndings) {
  struct Case {
    const char* name;
    int ending;  // 0 cancel, 1 preview changed
    bool replaces;
  } cases[] = {{"cancel", 0, false}, {"changed", 1, true}};
  for (const Case& c : cases) {
    // Both cases share one model, so the first one's message must not be there when the second is
    // checked.
    m_->save_import_message[0] = 0;
    start_review(m_.get(), saves_, {{1, true}, {2, true}});
    // This word decides the question's wording: 1 turns the button into "Replace Save", 0 keeps
    // "Import Save". It is set before the draw that reads it.
    saves_.info.further_word = c.replaces ? 1 : 0;
    auto body = [&] { draw_import_save_modal(m_.get()); };
    draw(body);
    const char* action = c.replaces ? "Replace Save" : "Import Save";
    EXPECT_TRUE(shown(action)) << c.name;
    ASSERT_TRUE(click("Save 2", body));
    if (c.ending == 0) {
      ASSERT_TRUE(click("Cancel", body));
      EXPECT_EQ(m_->save_import_state, 0) << c.name;
    } else {
      // The provider now reports another path than the one reviewed. Confirming must notice the
      // difference and refuse, instead of importing something the user never saw.
      std::snprintf(saves_.info.path, sizeof saves_.info.path, "%s", "/saves/other.mcr");
      ASSERT_TRUE(click(action, body));
      EXPECT_STREQ(m_->save_import_message, "The save preview changed. Choose the source file again.");
    }
    EXPECT_EQ(m_->save_import_awaiting_choice, 0) << c.name << ": the review is dropped";
    // Lets the modal close before the next case opens a review on the same model.
    draw(body);
  }
}

TEST_F(Pages, ASourceWithOneFileGoesStraightToTheQuestion) {
  start_review(m_.get(), saves_, {{5, true}});
  auto body = [&] { draw_import_save_modal(m_.get()); };
  draw(body);
  // With a single file there is nothing to choose between, so the question appears without a row
  // for id 5, which would have read "Save 5".
  EXPECT_TRUE(shown("Import Save"));
  EXPECT_FALSE(shown("Save 5"));
}

TEST_F(Pages, OneDiscOrALockedImageGivesNoCombo) {
  LauncherDiscRow rows[2] = {{1, "Disc 1", "d1.cue"}, {2, "Disc 2", "d2.cue"}};
  m_->disc_slots = rows;
  // Two separate reasons for no combo: fewer than two discs, with the image unlocked, and two
  // discs with the image locked.
  struct Case {
    int discs;
    bool locked;
  } cases[] = {{1, false}, {0, false}, {2, true}};
  for (const Case& c : cases) {
    m_->disc_slot_count = c.discs;
    m_->image_locked = c.locked;
    for (bool boxed : {true, false}) draw([&] { draw_disc_selection(m_.get(), &theme_, boxed, 400); });
  }
  ImRect r;
  EXPECT_FALSE(find_item("##kit", {"##disc_selection"}, &r));
}

TEST_F(Pages, TheDiscComboPicksTheChosenDiscInBothForms) {
  LauncherDiscRow rows[2] = {{1, "Disc 1", "d1.cue"}, {2, "Disc 2", "d2.cue"}};
  m_->disc_slots = rows;
  m_->disc_slot_count = 2;
  for (bool boxed : {true, false}) {
    // The first round leaves the second disc selected. Without this reset the second round would
    // pass even if its click did nothing.
    m_->selected_disc = 0;
    auto body = [&] { draw_disc_selection(m_.get(), &theme_, boxed, 400); };
    draw(body);
    ImRect combo;
    ASSERT_TRUE(find_item("##kit", {"##disc_selection"}, &combo));
    // The width passed in is 400 and the plain combo ends at x = 400, so the content begins at x =
    // 0 and the boxed edge is 400 - 12 = 388.
    EXPECT_NEAR(combo.Max.x, boxed ? 388 : 400, 0.5f) << "the boxed combo ends 12 px inside the box";
    ASSERT_TRUE(click_item("##kit", {"##disc_selection"}, body));
    ASSERT_TRUE(click("Disc 2", body));
    // The selection is an index from 0, not the disc's number: "Disc 2" is row 1.
    EXPECT_EQ(launcher_selected_disc(m_.get()), 1) << boxed;
  }
}

// Flattens the rows into one string so a whole checklist is compared at once: "label=value", then
// + for a good mark, x for a bad one or nothing when no mark is shown, then a semicolon.
std::string values(const std::vector<DiscChecklistRow>& rows) {
  std::string out;
  for (const DiscChecklistRow& r : rows) {
    out += std::string(r.label) + "=" + r.value;
    if (r.show_mark) out += r.mark_ok ? "+" : "x";
    out += ";";
  }
  return out;
}

TEST_F(Pages, WithoutAnImageEveryValueIsADashAndNoRowIsMarked) {
  // A copy of the profile with one word changed selects the short checklist and leaves the shared
  // profile untouched.
  SystemDescriptor short_form = *m_->system;
  short_form.disc_verdict_word = 1;
  // The identity is filled in on purpose while game_image_chosen stays 0. The dashes then show
  // that details left over from an earlier image are ignored.
  m_->image_flag = 1;
  std::snprintf(m_->disc_identity.serial, sizeof m_->disc_identity.serial, "SLUS-01234");
  std::snprintf(m_->disc_identity.region, sizeof m_->disc_identity.region, "NTSC-U");
  m_->disc_identity.serial_found = 1;
  m_->disc_identity.word = 2;
  for (const SystemDescriptor* s : {m_->system, (const SystemDescriptor*)&short_form}) {
    m_->system = s;
    const std::vector<DiscChecklistRow> rows = disc_checklist_rows(m_.get());
    ASSERT_FALSE(rows.empty());
    for (const DiscChecklistRow& r : rows) {
      EXPECT_EQ(r.value, kDash) << r.label;
      EXPECT_FALSE(r.show_mark) << r.label;
    }
  }
}

TEST_F(Pages, TheChecklistsLongAndShortForms) {
  LauncherDiscIdentity& id = m_->disc_identity;
  m_->game_image_chosen = 1;
  std::snprintf(id.serial, sizeof id.serial, "SLUS-01234");
  std::snprintf(id.region, sizeof id.region, "NTSC-U");
  id.serial_found = 1;
  // The SBI File row follows this word: 2 gives OK, 1 gives Missing, and 0, further down, gives
  // N/A with no mark.
  id.further_word = 2;
  EXPECT_EQ(values(disc_checklist_rows(m_.get())),
            "Serial=SLUS-01234+;Region=NTSC-U+;ISO header=OK+;SBI File=OK+;");
  // The same model with its fields turned bad. The rows keep their order, each gets an x, and a
  // Disc image row appears between ISO header and SBI File.
  id.further_word = 1;
  id.serial_found = 0;
  id.region[0] = 0;
  id.serial_state = 2;
  m_->disc_verdict = 3;
  m_->disc_mismatch_latch = 1;
  const std::vector<DiscChecklistRow> bad = disc_checklist_rows(m_.get());
  EXPECT_EQ(values(bad), std::string("Serial=SLUS-01234x;Region=") + kDash +
                             "x;ISO header=Mismatchx;Disc image=Not the image this build was made fromx;SBI File=Missingx;");
  EXPECT_EQ(bad[0].mark_colour, &kDiscFailureRed) << "a serial mismatch's cross is red";
  // Row 3 is the Disc image row, whose value is a whole sentence and so has to wrap.
  EXPECT_TRUE(bad[3].wrapped);
  id.further_word = 0;
  m_->disc_mismatch_latch = 0;
  // The semicolon straight after N/A is part of the check: a mark would stand between them. Only
  // this piece is searched for because the other rows are still in their bad state.
  EXPECT_EQ(values(disc_checklist_rows(m_.get())).find("SBI File=N/A;") != std::string::npos, true);

  // Tracks: the count, an ellipsis while a note says more is known, else no row.
  m_->image_flag = 1;
  struct Case {
    int32_t count;
    const char* note;
    const char* row;
  } tracks[] = {{3, "", "Tracks=3+;"}, {0, "reading", "Tracks=\xE2\x80\xA6+;"}, {0, "", nullptr}};
  id.confirmed = 1;
  for (const Case& c : tracks) {
    // The track count is read from word. A count of 0 with a non-empty note gives the ellipsis,
    // and 0 with an empty note gives no row.
    id.word = c.count;
    std::snprintf(id.note, sizeof id.note, "%s", c.note);
    const std::string all = values(disc_checklist_rows(m_.get()));
    if (c.row) {
      EXPECT_NE(all.find(c.row), std::string::npos) << all;
    } else {
      EXPECT_EQ(all.find("Tracks"), std::string::npos) << all;
    }
  }
  m_->image_flag = 0;

  SystemDescriptor short_form = *m_->system;
  // The short form has just two rows. disc_verdict is still 3 from the bad case above, yet Disc
  // image reads Matches, so this form follows the identity fields set here and not that verdict.
  short_form.disc_verdict_word = 1;
  m_->system = &short_form;
  id.serial_found = 1;
  std::snprintf(id.region, sizeof id.region, "PAL");
  EXPECT_EQ(values(disc_checklist_rows(m_.get())), "Region=PAL+;Disc image=Matches+;");
  id.serial_found = 0;
  id.region[0] = 0;
  EXPECT_EQ(values(disc_checklist_rows(m_.get())), std::string("Region=") + kDash + "x;Disc image=Mismatchx;");
}

TEST_F(Pages, TheHeadlineFollowsTheVerdict) {
  // The first row pairs a good verdict, 1, with no chosen image: the missing image wins over the
  // verdict. Values outside 1 to 3, here 0 and 4, both read as not recognized.
  struct Case {
    bool chosen;
    int32_t verdict;
    const char* text;
    int icon;
  } cases[] = {{false, 1, "No disc selected", 3},        {true, 0, "Disc not recognized", 3},
               {true, 1, "Disc verified", 0},            {true, 2, "Disc verified (warnings)", 1},
               {true, 3, "Disc verification failed", 2}, {true, 4, "Disc not recognized", 3}};
  for (const Case& c : cases) {
    m_->game_image_chosen = c.chosen;
    m_->disc_identity.verdict = c.verdict;
    const DiscHeadline h = disc_verdict_headline(m_.get(), &theme_);
    EXPECT_STREQ(h.text, c.text) << c.verdict;
    EXPECT_EQ(h.icon, c.icon) << c.verdict;
  }
  // An image is still marked as chosen from the table's last row, so this reaches the failure
  // headline, whose colour must match the red of the checklist's cross.
  m_->disc_identity.verdict = 3;
  EXPECT_EQ(disc_verdict_headline(m_.get(), &theme_).colour.r, kDiscFailureRed.r);
}

TEST_F(Pages, TheSerialNoticeIsAnnouncedTwiceAndAsksToBeScrolledIntoView) {
  m_->game_image_chosen = 1;
  LauncherDiscIdentity& id = m_->disc_identity;
  std::snprintf(id.serial, sizeof id.serial, "SLES-00001");
  std::snprintf(id.expected_serial, sizeof id.expected_serial, "SLUS-01234");
  id.serial_state = 2;
  std::vector<bool> asked;
  for (int i = 0; i < 3; ++i) {
    // Cleared before each frame, so a pending request can only come from the frame about to run.
    frame_scroll_request() = FrameScrollRequest{};
    // Runs single frames instead of draw(), whose two frames would use up both announcements in
    // one step and hide the count.
    frame_.frame([&] { draw_disc_verdict(m_.get(), &theme_, false, true, 500); });
    const FrameScrollRequest r = frame_scroll_request();
    asked.push_back(r.pending);
    if (r.pending) {
      // The request has to span some height; an empty range would give the scroll nothing to bring
      // into view.
      EXPECT_LT(r.top, r.bottom);
    }
  }
  EXPECT_EQ(asked, (std::vector<bool>{true, true, false}));
  frame_scroll_request() = FrameScrollRequest{};
  frame_.frame([&] { draw_disc_verdict(m_.get(), &theme_, true, false, 500); });
  EXPECT_FALSE(frame_scroll_request().pending) << "no announcement: no scroll";
}

// ---- device pages ----

TEST_F(Pages, InputOptionsComeInOrderWithGapsBetweenShownOnes) {
  m_->player_slots = 4;
  m_->multitap_analog_allowed = 1;
  m_->virtual_stylus_offered = 1;
  auto body = [&] { draw_input_options(m_.get(), &theme_); };
  draw(body);
  ImRect tap, analog, stylus;
  ASSERT_TRUE(rects_.find("Multitap", &tap));
  ASSERT_TRUE(rects_.find("Multitap analog (hack)", &analog));
  ASSERT_TRUE(rects_.find("Virtual Stylus", &stylus));
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  // The gap is an item of its own, so the layout puts its normal spacing both before and after it:
  // twice ItemSpacing.y plus gap_small.
  EXPECT_FLOAT_EQ(analog.Min.y - tap.Max.y, 2 * spacing + theme_.gap_small);
  EXPECT_FLOAT_EQ(stylus.Min.y - analog.Max.y, 2 * spacing + theme_.gap_small);
  ASSERT_TRUE(click("Multitap", body));
  EXPECT_TRUE(launcher_multitap_on(m_.get()));
  // The first option's top edge from the earlier layout. With the multitap gone, the stylus has to
  // move up to exactly this height.
  const float first_top = tap.Min.y;
  m_->player_slots = 2;  // no multitap: the stylus alone
  draw(body);
  ASSERT_TRUE(rects_.find("Virtual Stylus", &stylus));
  EXPECT_FLOAT_EQ(stylus.Min.y, first_top) << "no gap before the only option";
  EXPECT_TRUE(launcher_page_input_visible(m_.get()));
  // multitap_analog_allowed is still 1 here, but with two player slots there is no multitap for it
  // to belong to, so the page has nothing left to show.
  m_->virtual_stylus_offered = 0;
  EXPECT_FALSE(launcher_page_input_visible(m_.get()));
}

TEST(PakGrid, ColumnsOfAtLeast300Pixels) {
  // At 640 two columns fit, since (640 - 16) / 2 = 312. At 600 they would be 292 wide, so one
  // column takes the full width. At 1000 four columns would be 238 wide, so three are used. There
  // are never more columns than panels nor fewer than one, even at half a pixel.
  struct Case {
    float available, gap;
    int panels, columns;
    float width;
  } cases[] = {{640, 16, 2, 2, 312}, {600, 16, 2, 1, 600}, {1000, 16, 4, 3, (1000 - 32) / 3.0f},
               {1000, 16, 1, 1, 1000}, {0.5f, 16, 2, 1, 0.5f}};
  for (const Case& c : cases) {
    const PakPanelLayout l = pak_panel_layout(c.available, c.gap, c.panels);
    EXPECT_EQ(l.columns, c.columns) << c.available;
    EXPECT_FLOAT_EQ(l.width, c.width) << c.available;
  }
}

// The child windows of this frame whose name holds the text.
std::vector<ImGuiWindow*> children(const char* part) {
  std::vector<ImGuiWindow*> out;
  for (ImGuiWindow* w : GImGui->Windows) {
    const char* at = w->Active ? std::strstr(w->Name, part) : nullptr;
    // A child window's name is its parent's name, a slash and its own. The search text starts at
    // that slash, so a further slash after it means a window nested deeper, such as a list inside
    // a panel.
    if (at && !std::strchr(at + 1, '/')) out.push_back(w);  // the child itself, not its own children
  }
  return out;
}

TEST_F(Pages, TheTpakPageShowsOnlyPortsWhoseKindHasABody) {
  m_->system = launcher_system_profile("n64");
  m_->pak_port_count = 4;
  m_->player_slots = 4;
  const int32_t kinds[4] = {1, 2, 1, 0};  // Transfer, Rumble, Transfer, None
  launcher_set_pak_override(m_.get(), 4, kinds);
  // Pinned so the positions below can be worked out: a 640 pixel page with a gap of 16 gives two
  // columns of 312.
  theme_.gap = 16;
  draw([&] {
    ImGui::BeginChild("page", ImVec2(640, 0));
    draw_pak_panels_page(m_.get(), &theme_);
    ImGui::EndChild();
  });
  EXPECT_EQ(children("/pk0_").size(), 1u);
  EXPECT_TRUE(children("/pk1_").empty()) << "a Rumble Pak gets no panel";
  ASSERT_EQ(children("/pk2_").size(), 1u);
  EXPECT_TRUE(children("/pk3_").empty());
  ImGuiWindow* a = children("/pk0_")[0];
  ImGuiWindow* b = children("/pk2_")[0];
  EXPECT_FLOAT_EQ(a->Size.x, 312);
  // Port 2 takes the cell right beside port 0, so a port without a panel leaves no hole in the
  // grid.
  EXPECT_FLOAT_EQ(b->Pos.x - a->Pos.x, 312 + 16);
  EXPECT_FLOAT_EQ(a->Pos.y, b->Pos.y);
  EXPECT_TRUE(launcher_page_tpak_visible(m_.get()));
  const int32_t none[4] = {2, 2, 0, 0};
  launcher_set_pak_override(m_.get(), 4, none);
  EXPECT_FALSE(launcher_page_tpak_visible(m_.get()));
}

TEST_F(Pages, ThePakKindComboOffersTheKindsThePortAllows) {
  m_->system = launcher_system_profile("n64");
  m_->pak_port_count = 2;
  m_->player_slots = 2;
  auto body = [&] { draw_pak_kind_combo(m_.get(), 1, 200); };
  draw(body);
  ASSERT_TRUE(click_item("##kit", {"pak", "##pakkind"}, body));
  EXPECT_TRUE(shown("Transfer Pak"));
  EXPECT_FALSE(shown("Rumble Pak"));
  ASSERT_TRUE(click("Transfer Pak", body));
  EXPECT_EQ(launcher_pak_kind(m_.get(), 1), 1);
  // A kind number outside the known ones falls back to the "None" entry and does not read past the
  // table.
  EXPECT_STREQ(pak_type_info(7).label, "None");
}

struct FakeMicrophone {
  std::vector<int> ops;
  bool active = false;
  float level = 1.7f;
  static int32_t op(void* u, int32_t operation, int32_t device, void* status) {
    FakeMicrophone* f = static_cast<FakeMicrophone*>(u);
    // Operation and device are packed into one number: 12 is operation 1 (start) on device 2, 22
    // is a stop on device 2, and a bare 2 is a query, operation 0, on device 2. This works for
    // device indices below 10.
    f->ops.push_back(operation * 10 + device);
    if (operation == 1) f->active = true;
    if (operation == 2) f->active = false;
    MicrophoneStatus* s = static_cast<MicrophoneStatus*>(status);
    // The status is filled after the operation has been applied, so a start already reports itself
    // as active in the same call.
    s->active = f->active;
    s->level = f->level;
    std::snprintf(s->headline, sizeof s->headline, "%s", f->active ? "Listening" : "");
    return 1;
  }
};

TEST_F(Pages, TheFixedControllerPanelClampsTheDeviceAndRunsTheMicrophoneTest) {
  static const char* labels[3] = {"Left", "Middle", "Right"};
  // Both values start out of range: three devices allow indices 0 to 2, and the gain is expected
  // to come down from 45 to 30. The panel writes the corrected numbers back through the pointers
  // in the note.
  int32_t selected = 7, gain = 45;
  FakeMicrophone mic;
  PlayerTabNote note{};
  note.title = "HEADSET";
  note.note = "A fixed device";
  note.device_prompt = "Choose the device";
  note.device_labels = labels;
  note.device_count = 3;
  note.selected_device = &selected;
  note.user = &mic;
  note.microphone_test = FakeMicrophone::op;
  note.microphone_gain_db = &gain;
  auto body = [&] { draw_fixed_controller_panel(&note, &theme_, 400); };
  draw(body);
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(gain, 30);
  // The very first query already names device 2, so the index is clamped before the microphone is
  // asked and 7 never reaches it.
  EXPECT_EQ(mic.ops, (std::vector<int>{2, 2}));  // a query for device 2 each frame
  mic.ops.clear();
  ASSERT_TRUE(click("Test microphone", body));
  // Searched for and not compared as a whole, because the queries of each frame are logged around
  // the start.
  EXPECT_NE(std::find(mic.ops.begin(), mic.ops.end(), 12), mic.ops.end()) << "start for device 2";
  draw(body);
  mic.ops.clear();
  ASSERT_TRUE(click("Stop microphone test", body));
  EXPECT_NE(std::find(mic.ops.begin(), mic.ops.end(), 22), mic.ops.end());
  EXPECT_FALSE(mic.active);
  ASSERT_TRUE(click_item("/fixed_controller_", {"##fixed_device_choice"}, body));
  ASSERT_TRUE(click("Left", body));
  EXPECT_EQ(selected, 0);
}

void type_text(KitFrame& f, const char* text, const std::function<void()>& body) {
  // The characters are only queued here; the frame delivers them to whichever field has the focus,
  // so the field must be clicked first.
  ImGui::GetIO().AddInputCharactersUTF8(text);
  f.frame(body);
}
void press(KitFrame& f, ImGuiKey key, const std::function<void()>& body) {
  // Key down and key up each get their own frame, so the body runs while the key is held as well
  // as after its release.
  ImGui::GetIO().AddKeyEvent(key, true);
  f.frame(body);
  ImGui::GetIO().AddKeyEvent(key, false);
  f.frame(body);
}

TEST_F(Pages, ThePostalCodeSavesOnEnterAndCancelKeepsTheStoredOne) {
  m_->solar_sensor_offered = 1;
  auto body = [&] { draw_solar_page(m_.get(), &theme_); };
  draw(body);
  // The field exists only while editing, so Edit must be clicked before the field can be found.
  ASSERT_TRUE(click("Edit", body));
  ASSERT_TRUE(click_item("/solar_", {"##solarzip"}, body));
  type_text(frame_, "10115", body);
  press(frame_, ImGuiKey_Enter, body);
  EXPECT_STREQ(m_->settings.solar_postal_code, "10115");
  draw(body);
  ASSERT_TRUE(click("Edit", body));
  ASSERT_TRUE(click_item("/solar_", {"##solarzip"}, body));
  type_text(frame_, "99", body);
  ASSERT_TRUE(click("Cancel", body));
  EXPECT_STREQ(m_->settings.solar_postal_code, "10115");
  draw(body);
  EXPECT_TRUE(shown("Edit")) << "editing ended";
}

TEST_F(Pages, FullSunZeroShowsAndEditsAs900) {
  m_->solar_sensor_offered = 1;
  m_->settings.solar_full_sun = 0;
  auto body = [&] { draw_solar_page(m_.get(), &theme_); };
  draw(body);
  ImRect slider;
  ASSERT_TRUE(rects_.find("##solarfullsun", &slider));
  // The grab sits two thirds along 300..1200.
  const ImU32 grab = ImGui::GetColorU32(ImGuiCol_SliderGrab);
  // The average x of the vertices in the grab's colour is the grab's centre, so the shown value is
  // read from the picture alone, without touching the slider.
  float sum = 0;
  int n = 0;
  for (const ImDrawVert& v : window("/solar_")->DrawList->VtxBuffer)
    if (v.col == grab && slider.Contains(v.pos)) sum += v.pos.x, ++n;
  ASSERT_GT(n, 0);
  const float at = (sum / (float)n - slider.Min.x) / slider.GetWidth();
  EXPECT_NEAR(at, 2.0f / 3.0f, 0.05f);
  EXPECT_EQ(m_->settings.solar_full_sun, 0) << "drawing alone stores nothing";
  // A press at the grab keeps the shown value.
  const ImVec2 grab_at(slider.Min.x + at * slider.GetWidth(), slider.GetCenter().y);
  frame_.click(grab_at, body);
  // One pixel covers several units and the grab has a width of its own, so the value read back is
  // allowed to be 20 off.
  EXPECT_NEAR(m_->settings.solar_full_sun, 900, 20);
}

TEST_F(Pages, TheIdentityPageBindsThePlayerName) {
  m_->identity_note = "Shown to other players.";
  auto body = [&] { draw_identity_page(m_.get(), &theme_); };
  draw(body);
  ASSERT_TRUE(click_item("/identity_", {"##identity_name"}, body));
  // Longer than the buffer, so the field has to stop at 63 characters and leave room for the
  // terminating zero.
  std::string long_name(80, 'n');
  type_text(frame_, long_name.c_str(), body);
  EXPECT_EQ(std::strlen(m_->player_name), sizeof m_->player_name - 1) << "bound to the 64-byte buffer";
}

// ---- every page and widget for the rich hosts ----

void rich_playstation(FakeHost& host, FakeSaveImports& saves) {
  fake_host_playstation(host);
  // The optional features are switched on over the basic host, so that their pages have content to
  // draw. The config keeps a pointer to the saves' table, so the saves must outlive the host.
  host.config.save_import_provider = &saves.table;
  host.config.virtual_stylus_offered = 1;
  host.config.multitap_analog_allowed = 1;
  host.config.online_identity_offered = 1;
  host.config.identity_note = "The console nickname.";
  host.config.solar_sensor_offered = 1;
  host.config.image_flag = 1;
}

void draw_all(LauncherModel* m, const LauncherTheme* t, const PlayerTabNote* note) {
  draw_import_save_modal(m);
  draw_disc_selection(m, t, true, 420);
  draw_disc_selection(m, t, false, 420);
  draw_disc_verdict(m, t, true, true, 420);
  draw_input_page(m, t);
  draw_pak_panels_page(m, t);
  // Ports 0 to 3 are drawn for both hosts, whatever pak ports the host itself declares.
  for (int p = 0; p < 4; ++p) draw_pak_kind_combo(m, p, 200);
  draw_solar_page(m, t);
  draw_identity_page(m, t);
  draw_fixed_controller_panel(note, t, 400);
}

TEST(PagesSmoke, EveryPageForEachRichHostRaisesNoAssert) {
  FakeSaveImports saves;
  saves.list("/saves/memcard.mcr", {{1, true}, {2, true}});
  static const char* labels[2] = {"Built-in", "USB"};
  // An index of 5 with two devices sends the first frame through the clamping path as well.
  int32_t selected = 5, gain = 3;
  FakeMicrophone mic;
  // Starting active makes the panel draw its running state, with the stop button, from the first
  // frame.
  mic.active = true;
  PlayerTabNote note{};
  note.title = "MICROPHONE";
  note.body = "Speak to play.";
  note.device_labels = labels;
  note.device_count = 2;
  note.selected_device = &selected;
  note.user = &mic;
  note.microphone_test = FakeMicrophone::op;
  note.microphone_gain_db = &gain;
  for (int host_kind = 0; host_kind < 2; ++host_kind) {
    FakeHost host;
    if (host_kind == 0) rich_playstation(host, saves);
    else fake_host_n64(host);
    LauncherSettings settings{};
    ModelPtr m = new_model();
    launcher_model_init(m.get(), &settings, host.get(), nullptr);
    if (host_kind == 0) {
      m->game_image_chosen = 1;
      m->disc_identity.verdict = 3;
      // The same serial state that brings up the mismatch notice in the earlier test, so the
      // longer verdict block is drawn too.
      m->disc_identity.serial_state = 2;
      std::snprintf(m->disc_identity.serial, sizeof m->disc_identity.serial, "SLES-00001");
      launcher_preview_save_import(m.get(), 0, "/saves/memcard.mcr");
      m->save_import_state = 0;
      // Leaves the import modal open, so the other widgets are drawn in the same frames as a
      // popup.
      launcher_review_save_import(m.get(), 0);
    } else {
      // A Rumble Pak at port 2 makes the grid skip a port between Transfer Paks.
      const int32_t kinds[4] = {1, 1, 2, 1};
      launcher_set_pak_override(m.get(), 4, kinds);
    }
    KitFrame frame;
    const LauncherTheme theme = default_palette();
    // More than one frame, because popups and self-sizing windows take different paths once they
    // have appeared.
    for (int i = 0; i < 3; ++i) frame.frame([&] { draw_all(m.get(), &theme, &note); });
    // Each id pushed while drawing must have been popped again; one left over would shift the ids
    // of the widgets that follow.
    EXPECT_TRUE(frame.id_stack_balanced()) << host_kind;
    EXPECT_TRUE(frame.no_recovered_errors()) << host_kind;
  }
}

}  // namespace
