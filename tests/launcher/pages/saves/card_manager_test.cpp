// The Memory Card Manager headless over the fake card-editing service, with
// its request log: opening, closing with unsaved drafts, the save and
// delete confirmations against a changed draft, the desktop's missing card
// file service, the panes' states and layout, icon frames, drag and drop,
// and the window's size on a small display. After each frame the test
// answers a pending card file selection as the run loop does (this
// platform has no card file service).
#include <string>
#include <vector>

#include "launcher/content/pickers/file_picker.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/saves/card_manager.h"
#include "launcher/pages/saves/card_pane.h"
#include "tests/launcher/fakes/fake_card_manager.h"
#include "tests/launcher/pages/saves/saves_fixture.h"

namespace {

using card_manager_ui::state;
// The test without a card file service compares the status with this text exactly, so a reworded
// message in the launcher must be changed here too.
const std::string kNoService = "No writable card service is available on this platform.";

// Fixture over one fake service. The manager keeps its state outside the fixture, reached through
// state(), so it is reset both before a test and after it; otherwise an open window or a pending
// question would leak into the next test.
class CardManager : public SavesPageTest {
 protected:
  // The base SetUp runs first, before m is used. Only slot 0 gets a path in the settings; slot 1
  // keeps its empty one, which the opening test expects to see in the second request. The fake
  // starts with two saves and token 10 in slot 0, one save and token 20 in slot 1.
  void SetUp() override {
    SavesPageTest::SetUp();
    card_manager_ui::reset();
    m->system = launcher_system_profile("psx");
    m->card_edit_service = &fake.table;
    launcher_copy_text(m->settings.memory_card_path[0], sizeof m->settings.memory_card_path[0], "/cards/a.mcd");
    fake.load(0, "/cards/a.mcd", 2, 10);
    fake.load(1, "/cards/b.mcd", 1, 20);
  }
  // The reset comes before the base teardown and while the fake member still exists, because the
  // state may hold pointers to the fake and its table.
  void TearDown() override {
    card_manager_ui::reset();
    SavesPageTest::TearDown();
  }
  // The run loop's frame: the manager, then the card file selection's answer.
  std::function<void()> window() {
    // The selection is answered after the drawing, so a file choice asked for by a click gets its
    // status text in that same frame.
    return [this] {
      card_manager_ui::draw(m);
      serve_card_file_selection(nullptr, card_manager_ui::set_status);
    };
  }
  // Draws one pane without the manager's window, so open_manager is not involved and a test that
  // needs the service sets state().handle and state().service itself. Slot and size are captured
  // by value because the returned function outlives this call.
  std::function<void()> pane(int slot, ImVec2 size = ImVec2(520, 600)) {
    return [this, slot, size] {
      card_manager_ui::draw_card_pane(m, slot, size);
      serve_card_file_selection(nullptr, card_manager_ui::set_status);
    };
  }
  // A failed ASSERT here leaves only this helper, not the calling test; the status is printed so
  // that the reason for a refused opening is visible.
  void open() {
    card_manager_ui::open_manager(m);
    ASSERT_TRUE(state().open) << state().status;
    frames(window(), 3);
  }
  std::vector<int> ops() const {
    std::vector<int> o;
    for (const auto& s : fake.sent) o.push_back(s.request.operation);
    return o;
  }
  // Dirty drafts as the service reports them after the next request.
  void dirty(int slot, bool on) { fake.cards[slot].view.unsaved = on ? 1 : 0; }
  // Any request makes the manager read the cards' views again, so this OPEN for slot 0 also brings
  // in changes made to slot 1 of the fake. It is logged like other requests, which is why tests
  // take their count of fake.sent after calling it.
  void refresh() { card_service_run(CARD_OP_OPEN, 0, 0, 0, "/cards/a.mcd", false); }
  void close_window() {
    ImGuiWindow* w = ImGui::FindWindowByName(card_manager_ui::kManagerTitle);
    ASSERT_TRUE(w);
    // ImGui derives the close button's id from "#CLOSE" seeded with the window's id. A width above
    // zero shows that the button was really drawn before the mouse is sent there.
    const ImRect r = rect_of(ImHashStr("#CLOSE", 0, w->ID));
    ASSERT_GT(r.GetWidth(), 0);
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(r.GetCenter().x, r.GetCenter().y);
    // Moving, pressing and releasing each get a frame of their own: ImGui takes a press only on an
    // item it already sees as hovered, and the button acts on the release.
    draw(window());
    io.AddMouseButtonEvent(0, true);
    draw(window());
    io.AddMouseButtonEvent(0, false);
    frames(window(), 3);
  }
  void drag(ImVec2 from, ImVec2 to, const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(from.x, from.y);
    draw(body);
    io.AddMouseButtonEvent(0, true);
    draw(body);
    // Four steps with the button held, the last exactly on the target: from y 100 to 180 they are
    // 120, 140, 160 and 180. The movement starts the drag, and the frame at the target lets it
    // accept the payload before the release, which ImGui requires for a delivery.
    for (int i = 1; i <= 4; ++i) {
      io.AddMousePosEvent(from.x + (to.x - from.x) * (float)i / 4, from.y + (to.y - from.y) * (float)i / 4);
      draw(body);
    }
    io.AddMouseButtonEvent(0, false);
    frames(body, 2);
  }
  // m->card_edit_service points at this member's table, so the fake must live as long as the
  // fixture's launcher model is drawn.
  FakeCardManager fake;
};

TEST_F(CardManager, OpeningFailsWithoutAHandleAndOtherwiseOpensBothSlots) {
  // A copy of the table, so that only this half of the test has the failing open and the second
  // half can go on with the intact one. The refused opening must leave a state from which a later
  // opening works.
  CardManagerService none = fake.table;
  none.open = [] { return (void*)nullptr; };
  m->card_edit_service = &none;
  card_manager_ui::open_manager(m);
  EXPECT_FALSE(state().open);
  EXPECT_EQ(state().status, "Cannot create card service");
  EXPECT_TRUE(fake.sent.empty());

  m->card_edit_service = &fake.table;
  // A stale selection, planted to show that opening clears it: the selected index must be back at
  // -1 afterwards.
  state().cards[0].selected = 1;
  open();
  ASSERT_EQ(fake.sent.size(), 2u);
  EXPECT_EQ(fake.sent[0].request.operation, CARD_OP_OPEN);
  EXPECT_EQ(fake.sent[0].request.slot, 0);
  EXPECT_EQ(fake.sent[0].path, "/cards/a.mcd");
  EXPECT_EQ(fake.sent[1].request.slot, 1);
  EXPECT_EQ(fake.sent[1].path, "") << "an empty path is passed unchanged";
  EXPECT_EQ(state().cards[0].selected, -1);
  EXPECT_EQ(state().cards[1].selected, -1);
  EXPECT_TRUE(window_open(card_manager_ui::kManagerTitle));
  EXPECT_TRUE(shows("Memory Card 1"));
  EXPECT_EQ(rows("##save"), 3u) << "the first pane's two saves and the second's one";
}

TEST_F(CardManager, AFailedOpenShowsItsReasonInTheStatusAndTheEmptyPane) {
  fake.empty(1);
  // With no reason in the view itself, the text the pane shows can only come from the error the
  // failed request wrote.
  fake.cards[1].view.unavailable = "";
  // The table holds a plain function pointer, so the lambda below cannot capture the fake and
  // reaches it through this static, which is set again on each run of the test.
  static FakeCardManager* f = nullptr;
  f = &fake;
  fake.table.run = [](void*, const CardManagerRequest* r, char* error, size_t size) -> int32_t {
    // The request's path is copied into a string for the log, and a null one is logged as "(null)"
    // because a std::string cannot be built from a null pointer.
    f->sent.push_back({*r, r->path ? r->path : "(null)"});
    if (r->slot != 1) return 1;
    std::snprintf(error, size, "Card unreadable");
    return 0;
  };
  launcher_copy_text(m->settings.memory_card_path[1], sizeof m->settings.memory_card_path[1], "/cards/bad.mcd");
  open();
  EXPECT_EQ(state().status, "Card unreadable");
  EXPECT_EQ(state().cards[1].unavailable, "Card unreadable");
  EXPECT_EQ(state().cards[1].path, "/cards/bad.mcd");
  EXPECT_TRUE(shows("Unavailable: Card unreadable"));
}

// The flags are set before open() so that the opening requests already report them. Each discard
// is answered by the fake with whatever flag it holds, so the test clears the flag before the
// click; left set, the same card would count as dirty again. The question then moves from card 1
// to card 2, and the manager closes after the second answer, not marked as closed for a quit.
TEST_F(CardManager, ClosingWithTwoDirtyDraftsAsksCardByCard) {
  dirty(0, true);
  dirty(1, true);
  open();
  ASSERT_TRUE(state().cards[0].unsaved && state().cards[1].unsaved);
  close_window();
  ASSERT_TRUE(window_open("Unsaved card changes")) << text();
  EXPECT_TRUE(shows("Memory Card 1 has unsaved changes."));
  EXPECT_TRUE(state().open) << "the manager waits for the answer";
  dirty(0, false);  // what the service reports after the discard
  click("Discard Changes");
  EXPECT_EQ(fake.sent.back().request.operation, CARD_OP_DISCARD);
  EXPECT_EQ(fake.sent.back().request.slot, 0);
  frames(window(), 2);
  EXPECT_TRUE(shows("Memory Card 2 has unsaved changes."));
  dirty(1, false);
  click("Discard Changes");
  EXPECT_EQ(fake.sent.back().request.slot, 1);
  frames(window(), 2);
  EXPECT_FALSE(state().open);
  EXPECT_FALSE(state().closed_for_quit);
  EXPECT_FALSE(window_open(card_manager_ui::kManagerTitle));
}

TEST_F(CardManager, KeepEditingLeavesTheWindowAndTheDrafts) {
  dirty(0, true);
  dirty(1, true);
  open();
  // Counted after the opening, so that a discard or save sent by mistake would show as a
  // difference.
  const size_t sent = fake.sent.size();
  close_window();
  ASSERT_TRUE(window_open("Unsaved card changes"));
  click("Keep Editing");
  frames(window(), 2);
  EXPECT_FALSE(window_open("Unsaved card changes"));
  EXPECT_TRUE(window_open(card_manager_ui::kManagerTitle));
  EXPECT_TRUE(state().open);
  EXPECT_EQ(fake.sent.size(), sent) << "no request";
  EXPECT_TRUE(state().cards[0].unsaved && state().cards[1].unsaved);
}

// The same two questions as for the window's close button, but started by run_pending, so the end
// state differs: closed_for_quit is set and close_confirmed() holds. Both are read right after the
// last click, without further frames.
TEST_F(CardManager, AQuitWithDirtyDraftsClosesForTheQuitAfterBothDiscards) {
  dirty(0, true);
  dirty(1, true);
  open();
  ASSERT_TRUE(card_manager_ui::has_pending_work());
  card_manager_ui::run_pending(m);  // the run loop's quit
  frames(window(), 2);
  ASSERT_TRUE(window_open("Unsaved card changes"));
  dirty(0, false);
  click("Discard Changes");
  frames(window(), 2);
  dirty(1, false);
  click("Discard Changes");
  EXPECT_FALSE(state().open);
  EXPECT_TRUE(state().closed_for_quit);
  EXPECT_TRUE(card_manager_ui::close_confirmed());
}

TEST_F(CardManager, ASaveConfirmationWritesOnlyTheDraftItWasOpenedFor) {
  dirty(1, true);
  open();
  // The number after # picks among items of one label in drawing order, counted from 0, so this is
  // the second pane's button. A bare label takes the one drawn last, which is how "Save" and
  // "Delete" reach a modal's button.
  click("Save Card#1");
  ASSERT_TRUE(window_open("Save Card confirmation")) << text();
  EXPECT_TRUE(shows("Save Memory Card 2?"));
  EXPECT_TRUE(shows("/cards/b.mcd"));
  // The confirmation was opened for token 20. With 21 in the draft its Save must be refused, since
  // the user agreed to other contents.
  fake.cards[1].view.token = 21;  // a drop changes the draft meanwhile
  refresh();
  const size_t sent = fake.sent.size();
  click("Save");
  EXPECT_EQ(fake.sent.size(), sent) << "nothing written";
  EXPECT_EQ(state().status, "Draft changed after confirmation was opened; review and save again.");
  frames(window(), 2);
  EXPECT_FALSE(window_open("Save Card confirmation"));

  // A newly opened confirmation takes the current token 21, so this time exactly one request goes
  // out.
  click("Save Card#1");
  click("Save");
  ASSERT_EQ(fake.sent.size(), sent + 1);
  EXPECT_EQ(fake.sent.back().request.operation, CARD_OP_SAVE);
  EXPECT_EQ(fake.sent.back().request.slot, 1);
  EXPECT_EQ(fake.sent.back().request.confirmed, 1u);
  EXPECT_EQ(state().status, "Memory Card 2 saved. Backups verified.");

  // A Save As target (chosen through a card file service elsewhere).
  auto& c = state().save_confirm;
  // The confirmation is filled in by hand, because no file can be chosen here. Its token must
  // match the draft's current one or the save would be refused as above, and the target path turns
  // the request from SAVE into SAVE_AS.
  c.requested = true;
  c.popup_opened = false;
  c.slot = 0;
  c.token = state().cards[0].token;
  c.target = "/cards/copy.mcd";
  frames(window(), 2);
  click("Save");
  EXPECT_EQ(fake.sent.back().request.operation, CARD_OP_SAVE_AS);
  EXPECT_EQ(fake.sent.back().path, "/cards/copy.mcd");
  EXPECT_EQ(state().status, "Memory Card 1 saved. Backups verified.");
}

// Like a save, a delete is bound to the draft it was asked for: the token goes from 10 to 11 while
// the modal is open, and its button then sends nothing. After selecting again, the request carries
// index 1 and token 11.
TEST_F(CardManager, ADeleteConfirmationAfterTheDraftChangedDeletesNothing) {
  open();
  state().cards[0].selected = 0;
  frames(window(), 2);
  click("Delete#0");
  ASSERT_TRUE(window_open("Delete save from draft")) << text();
  EXPECT_TRUE(shows("Delete from Memory Card 1 draft?"));
  EXPECT_TRUE(shows("SAVE0"));
  fake.cards[0].view.token = 11;
  refresh();
  const size_t sent = fake.sent.size();
  click("Delete");  // the modal's, drawn last
  EXPECT_EQ(fake.sent.size(), sent);
  EXPECT_EQ(state().status, "Save selection changed; select it again");
  frames(window(), 2);
  EXPECT_FALSE(window_open("Delete save from draft"));
  state().cards[0].selected = 1;
  frames(window(), 2);
  click("Delete#0");
  click("Delete");
  EXPECT_EQ(fake.sent.back().request.operation, CARD_OP_DELETE);
  EXPECT_EQ(fake.sent.back().request.save_index, 1u);
  EXPECT_EQ(fake.sent.back().request.token, 11);
  EXPECT_EQ(state().status, "Save removed from the draft. Use Save Card to write changes.");
}

TEST_F(CardManager, WithoutACardFileServiceEveryFileChoiceEndsInItsText) {
  // Slot 1 is emptied so that copying to card 2 has no draft to go to and must ask for a file,
  // like the other four buttons.
  fake.empty(1);
  open();
  state().cards[0].selected = 0;
  frames(window(), 2);
  const size_t sent = fake.sent.size();
  for (const char* label : {"Open Card#0", "Save Card As#0", "Import#0", "Export#0", "Copy to Card 2"}) {
    // Cleared before each click, so that a button which sets no status cannot pass on the text
    // left by the one before it.
    state().status.clear();
    click(label);
    EXPECT_EQ(state().status, kNoService) << label;
    EXPECT_EQ(fake.sent.size(), sent) << label;
  }
}

TEST_F(CardManager, AFailedReloadOfACleanDraftAsksNothing) {
  open();
  // The fake now fails requests with this text. The draft is clean, so the failure is only
  // reported: no question opens and nothing stays pending.
  fake.refusal = "The card file is gone.";
  click("   Refresh#0");
  EXPECT_EQ(fake.sent.back().request.operation, CARD_OP_OPEN);
  EXPECT_EQ(state().status, "The card file is gone.");
  frames(window(), 2);
  EXPECT_FALSE(window_open("Unsaved card changes"));
  EXPECT_EQ(state().pending.kind, (uint32_t)card_manager_ui::PENDING_NONE);
}

TEST_F(CardManager, AnEmptySlotOffersOnlyOpenAndRefresh) {
  fake.empty(1);
  // An empty reason means that no card is chosen, as opposed to one that cannot be used, so the
  // word "Unavailable" must not appear.
  fake.cards[1].view.unavailable = "";
  card_manager_ui::State& st = state();
  // Handle and service are set directly because the pane is drawn without opening the manager.
  st.handle = &fake;
  st.service = &fake.table;
  refresh();
  frames(pane(1));
  EXPECT_TRUE(shows("No card selected"));
  EXPECT_FALSE(disabled("Open Card"));
  EXPECT_FALSE(disabled("   Refresh"));
  for (const char* off : {"Save Card", "Save Card As", "Export", "Import", "Copy to Card 1", "Delete", "Details"})
    EXPECT_TRUE(disabled(off)) << off;
  EXPECT_FALSE(seen("Icon")) << "no table";
  EXPECT_FALSE(shows("Unavailable"));
}

// The reason takes the place of the validity line and the save table, while the pane's buttons are
// still drawn.
TEST_F(CardManager, AnUnavailableCardShowsOnlyItsReason) {
  fake.cards[0].view.unavailable = "Unsupported card size";
  state().handle = &fake;
  state().service = &fake.table;
  refresh();
  frames(pane(0));
  EXPECT_TRUE(shows("Unavailable: Unsupported card size"));
  EXPECT_FALSE(shows("Valid card"));
  EXPECT_FALSE(seen("Icon"));
  EXPECT_TRUE(seen("Export"));
}

TEST_F(CardManager, NarrowPanesWrapTheirButtons) {
  state().handle = &fake;
  state().service = &fake.table;
  refresh();
  // Three buttons of 50 with gaps of 8 need 166: one line at 200, but at 120 only two fit (108)
  // and the third wraps. A button of 300 in a width of 100 still counts as one line, with no empty
  // line before it.
  EXPECT_EQ(card_manager_ui::button_lines({50, 50, 50}, 200, 8), 1);
  EXPECT_EQ(card_manager_ui::button_lines({50, 50, 50}, 120, 8), 2);
  EXPECT_EQ(card_manager_ui::button_lines({300}, 100, 8), 1);
  frames(pane(0, ImVec2(520, 500)));
  const float one_line = rect("Export").Min.y;
  EXPECT_FLOAT_EQ(rect("Details").Min.y, one_line);
  frames(pane(0, ImVec2(200, 500)));
  EXPECT_GT(rect("Details").Min.y, rect("Export").Min.y) << "wrapped";
  frames(pane(0, ImVec2(40, 500)));
  ImGuiWindow* p = nullptr;
  // ImGui puts the parent's name into a child window's name, so the pane's inner card_body window
  // also contains "/card_pane_" and has to be left out. Windows not drawn in the last frame stay
  // in the list, hence the check of Active.
  for (ImGuiWindow* w : GImGui->Windows)
    if (w->Active && std::string(w->Name).find("/card_pane_") != std::string::npos &&
        std::string(w->Name).find("card_body") == std::string::npos)
      p = w;
  ASSERT_TRUE(p);
  EXPECT_NEAR(rect("Export").GetWidth(), p->ContentRegionRect.GetWidth(), 1.0f) << "the pane's width";
  // The cell size is held between 2 and 22: a width of 0 gives 2 and 2000 gives 22, while 192 lies
  // between them and gives 10.
  EXPECT_FLOAT_EQ(card_manager_ui::block_cell_size(0), 2);
  EXPECT_FLOAT_EQ(card_manager_ui::block_cell_size(42 + 150), 10);
  EXPECT_FLOAT_EQ(card_manager_ui::block_cell_size(2000), 22);
}

// The times lie just before and after each change: two frames change every 0.32 s (0.31 shows
// frame 0, 0.33 frame 1, 0.65 frame 0 again), three frames every 0.22 s. With one frame or none
// the index is 0.
TEST(CardIcons, FramesAlternateByTheirPeriod) {
  const struct {
    double time;
    size_t frames;
    int want;
  } cases[] = {{0, 2, 0},    {0.31, 2, 0}, {0.33, 2, 1}, {0.63, 2, 1}, {0.65, 2, 0}, {0.21, 3, 0},
               {0.23, 3, 1}, {0.45, 3, 2}, {0.67, 3, 0}, {5.0, 1, 0},  {1.0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(card_manager_ui::icon_frame_index(c.time, c.frames), c.want) << c.time;
}

TEST_F(CardManager, TheIconDrawsItsCurrentFramesPixels) {
  const ImU32 a = IM_COL32(250, 10, 10, 255), b = IM_COL32(10, 250, 10, 255);
  CardManagerSave& s = fake.cards[0].saves[0];
  s.icon_frame_count = 2;
  // 256 pixels of four bytes fill each frame with a single colour, so one vertex of that colour in
  // the draw data tells which frame was drawn.
  for (int i = 0; i < 256; ++i) {
    std::memcpy(s.icon_frames[0] + 4 * i, &a, 4);
    std::memcpy(s.icon_frames[1] + 4 * i, &b, 4);
  }
  state().handle = &fake;
  state().service = &fake.table;
  refresh();
  auto drawn = [](ImU32 colour) {
    for (const ImDrawList* l : ImGui::GetDrawData()->CmdLists)
      if (has_vertex_of(l, colour)) return true;
    return false;
  };
  for (double t : {0.1, 0.42, 0.74}) {
    // NewFrame adds DeltaTime to the clock, so it is set back by that much to draw at t. The
    // expected frame is then worked out from the clock itself, as rounding may leave it slightly
    // off t.
    GImGui->Time = t - ImGui::GetIO().DeltaTime;
    draw(pane(0));
    const bool first = card_manager_ui::icon_frame_index(GImGui->Time, 2) == 0;
    EXPECT_EQ(drawn(a), first) << t;
    EXPECT_EQ(drawn(b), !first) << t;
  }
}

TEST_F(CardManager, ADropOntoItsOwnPaneCopiesWithinTheSlot) {
  state().handle = &fake;
  state().service = &fake.table;
  refresh();
  const size_t sent = fake.sent.size();
  frames(pane(0));
  ImGuiWindow* table = nullptr;
  for (ImGuiWindow* w : GImGui->Windows)
    if (w->Active && std::string(w->Name).find("saves") != std::string::npos) table = w;
  ASSERT_TRUE(table);
  // The table's first line is its header, about one frame height tall; ten pixels below it lies
  // the first save's row.
  const float row_y = table->InnerRect.Min.y + ImGui::GetFrameHeight() + 10;
  const ImVec2 from(table->InnerRect.GetCenter().x, row_y);
  // The release is level with the Open Card button of the same pane, so source and target slot are
  // both 0, and the copy must still be sent once, with the draft's token.
  drag(from, ImVec2(from.x, rect("Open Card").Max.y - 2), pane(0));
  ASSERT_EQ(fake.sent.size(), sent + 1);
  EXPECT_EQ(fake.sent.back().request.operation, CARD_OP_COPY);
  EXPECT_EQ(fake.sent.back().request.slot, 0);
  EXPECT_EQ(fake.sent.back().request.target_slot, 0);
  EXPECT_EQ(fake.sent.back().request.token, 10);
  EXPECT_EQ(state().status, "Save copied to the other card draft. Use Save Card to write it.");
}

TEST_F(CardManager, APayloadOfAnotherSizeIsIgnored) {
  state().handle = &fake;
  state().service = &fake.table;
  refresh();
  const size_t sent = fake.sent.size();
  auto body = [this] {
    ImGui::Button("odd source", ImVec2(100, 40));
    if (ImGui::BeginDragDropSource()) {
      // The type matches but the payload is only four bytes. A pane that went by the type alone
      // would read these bytes as its own payload, so the size has to be checked before the
      // contents.
      const int32_t small = 0;
      ImGui::SetDragDropPayload(card_manager_ui::kCardDragType, &small, sizeof small);
      ImGui::EndDragDropSource();
    }
    card_manager_ui::draw_card_pane(m, 1, ImVec2(520, 600));
  };
  frames(body);
  drag(rect("odd source").GetCenter(), ImVec2(rect("Open Card").GetCenter().x, rect("Open Card").Max.y + 30), body);
  EXPECT_EQ(fake.sent.size(), sent);
}

TEST_F(CardManager, RightClickingAnUnselectedRowSelectsItFirst) {
  state().handle = &fake;
  state().service = &fake.table;
  refresh();
  state().cards[0].selected = 0;
  frames(pane(0));
  ImGuiWindow* table = nullptr;
  for (ImGuiWindow* w : GImGui->Windows)
    if (w->Active && std::string(w->Name).find("saves") != std::string::npos) table = w;
  ASSERT_TRUE(table);
  const float row = std::max(2 * ImGui::GetTextLineHeightWithSpacing(), 36.0f);
  // One and a half rows below the header is the middle of the second row: with rows of 36 that is
  // 54, between 36 and 72. Row 0 is selected beforehand, so the selection has to move.
  const ImVec2 at(table->InnerRect.GetCenter().x, table->InnerRect.Min.y + ImGui::GetFrameHeight() + row * 1.5f);
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(at.x, at.y);
  draw(pane(0));
  io.AddMouseButtonEvent(1, true);
  draw(pane(0));
  io.AddMouseButtonEvent(1, false);
  frames(pane(0), 2);
  EXPECT_EQ(state().cards[0].selected, 1);
  ASSERT_TRUE(seen("Details")) << text();
  click("Details#0");  // the menu's item, drawn before the pane's button
  EXPECT_TRUE(state().details_open);
  EXPECT_EQ(state().details_slot, 0);
}

TEST_F(CardManager, TheWindowStaysInsideASmallDisplay) {
  // Set before opening, so that the window's first frame is already laid out for the small
  // display; it must leave 24 pixels free in each direction, at most 616 by 376.
  ImGui::GetIO().DisplaySize = ImVec2(640, 400);
  open();
  ImGuiWindow* w = ImGui::FindWindowByName(card_manager_ui::kManagerTitle);
  ASSERT_TRUE(w && w->Active);
  EXPECT_LE(w->Size.x, 640 - 24);
  EXPECT_LE(w->Size.y, 400 - 24);
}

// Mostly checks that drawing survives each state: closed, panes with no service, a damaged card
// beside a read-only dirty one, and the modals.
TEST_F(CardManager, EveryDrawWithAndWithoutAServiceAndAnyDraft) {
  frames(window());  // closed: nothing
  frames([this] { card_manager_ui::dialogs(m); });
  for (int slot = 0; slot < 2; ++slot) frames(pane(slot));
  fake.cards[1].view.valid = 0;  // damaged
  fake.cards[0].view.writable = 0;  // read-only
  fake.cards[0].view.note = "A remark.";
  dirty(0, true);
  open();
  state().cards[0].selected = 0;
  state().details_open = true;
  state().details_slot = 0;
  frames(window(), 3);
  EXPECT_TRUE(shows("Disk file is read-only: use Save Card As."));
  EXPECT_TRUE(shows("Damaged card"));
  EXPECT_TRUE(shows("A remark."));
  EXPECT_TRUE(window_open("Save details"));
  click("Close");
  EXPECT_FALSE(state().details_open);
  card_manager_ui::request_delete(0);
  frames(window(), 2);
  click("Cancel");
  // Both cards vanish while the window is open and slot 0 still had a selection, so the drawing
  // must cope with an index that no longer has a save.
  fake.empty(0);
  fake.empty(1);
  refresh();
  frames(window(), 2);
}

// This test runs on the base fixture, without CardManager's SetUp, so it brings its own fake and
// resets the manager itself.
TEST_F(SavesPageTest, TheSavesPageOpensTheManagerOnlyOutOfGame) {
  FakeCardManager fake;
  m->system = launcher_system_profile("psx");
  m->card_edit_service = &fake.table;
  card_manager_ui::reset();
  frames([this] { draw_save_page(m, &theme); });
  ASSERT_FALSE(disabled("Open Memory Card Manager"));
  click("Open Memory Card Manager");
  EXPECT_TRUE(state().open);
  // Without this reset the window opened above would still count as open, and the last check could
  // not show that open_manager refuses by itself in a game, beyond the greyed button.
  card_manager_ui::reset();
  m->ingame_mode = 1;
  frames([this] { draw_save_page(m, &theme); });
  EXPECT_TRUE(disabled("Open Memory Card Manager"));
  card_manager_ui::open_manager(m);
  EXPECT_FALSE(state().open);
}

}  // namespace
