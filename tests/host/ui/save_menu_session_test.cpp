// The save-state menu during a netplay session. This executable defines the
// session interface itself, answering as a session of the scripted role
// would, in place of the program's inactive one.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/base/overlay.h"
#include "host/ui/hud.h"
#include "host/ui/save_menu.h"
#include "launcher/record/netplay.h"

namespace {

// The scripted answers and the call log of the session interface below. Tests change the answers
// while the menu is open, so one opening can pass from unsettled to settled or from paused to
// over. As an aggregate it is also filled by position, so a reordered member silently changes the
// rows of RolesTable.
struct Session {
  int active = 0, host = 0, pause_ok = 1, pause_active = 1, settled = 0, save_ok = 1, load_ok = 1;
  std::vector<std::string> calls;
} g_net;

// Requests are logged before they are answered, so a refused one still appears in the log.
void note(const std::string& call) { g_net.calls.push_back(call); }

}  // namespace

extern "C" {
int netplay_session_active(void) { return g_net.active; }
int netplay_is_host(void) { return g_net.host; }
int netplay_request_menu_pause(void) { return note("pause"), g_net.pause_ok; }
int netplay_menu_pause_active(void) { return g_net.pause_active; }
int netplay_pause_settled(void) { return g_net.settled; }
void netplay_share_menu_slot(int32_t slot) { note("share " + std::to_string(slot)); }
int netplay_request_save_state(int32_t slot) { return note("save " + std::to_string(slot)), g_net.save_ok; }
int netplay_request_load_state(int32_t slot) { return note("load " + std::to_string(slot)), g_net.load_ok; }
// The resume leaves pause_active as it was: the menu goes on seeing a pause until a test clears
// the flag, as it would while peers have yet to leave it.
int netplay_request_menu_resume(void) { return note("resume"), 1; }
// Kept out of the log, since tests compare the whole log with exact lists.
void netplay_note_stall(const char*, uint32_t) {}
}

namespace {

constexpr uint32_t B = 0x001, DOWN = 0x020, A = 0x100, X = 0x200;
constexpr uint32_t kEscape = 0x1B;

std::string g_dir;
int g_local_saves = 0, g_local_loads = 0;

// The file name carries the slot's index from 0: index 3 is save3.sav, while the menu's texts call
// it SLOT 04.
void slot_path(int slot, char* buffer, size_t size) { snprintf(buffer, size, "%s/save%d.sav", g_dir.c_str(), slot); }
// Counts the attempt before opening the file, so a failed local save would also break an
// expectation of zero saves.
bool save_file(const char* path) {
  g_local_saves++;
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  fputs("state", f);
  return fclose(f) == 0;
}
bool load_file(const char*) { return ++g_local_loads, true; }

class SessionMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/save_menu_sessionXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    g_dir = tmpl;
    g_net = Session{};
    g_local_saves = g_local_loads = 0;
    state_menu_reset();
    hud_reset();
    SaveMenuFileOps ops = {nullptr, slot_path, save_file, load_file, nullptr};
    state_menu_file_ops_set(&ops);
  }
  void TearDown() override {
    state_menu_reset();
    state_menu_file_ops_set(nullptr);
    hud_reset();
    for (int slot = 0; slot < STATE_MENU_SLOTS; slot++) {
      char buf[512];
      slot_path(slot, buf, sizeof buf);
      unlink(buf);
      unlink((std::string(buf) + ".thumb").c_str());
    }
    // rmdir succeeds only on an empty folder, so this also fails a test that leaves a file other
    // than the slots' states and thumbnails. The unlinks above may find nothing, and their results
    // are ignored.
    EXPECT_EQ(rmdir(g_dir.c_str()), 0);
  }
  // Sets three answers and leaves the rest; after a fresh Session the pause is granted and stays
  // active.
  void session(int host, int settled) {
    g_net.active = 1;
    g_net.host = host;
    g_net.settled = settled;
  }
  // Opens the menu with the quick slot selected, outside a session.
  void select_quick_then_close() {
    // The caller resets g_net first: with a session active the 'q' key would not select the quick
    // slot. The selection outlives the close, which is what the next opening starts from.
    ASSERT_TRUE(state_menu_open(0));
    state_menu_key('q', false);
    ASSERT_EQ(state_menu_selected(), STATE_MENU_QUICK);
    state_menu_close();
    g_net.calls.clear();
  }
};

// Each row opens the menu with the quick slot left selected, tries pad and keys, then leaves.
// Input counts outside a session, or for a host once the pause is settled.
TEST_F(SessionMenu, RolesTable) {
  struct Case {
    const char* name;
    int active, host, settled, pause_ok, pause_active;
    bool opens;
    const char* status;    // after opening
    bool acts;             // keys and pad move the selection
    bool closes;           // Escape closes locally
    bool resumes;          // Escape asks every peer to leave the pause
  } cases[] = {
      {"no session", 0, 0, 0, 0, 0, true, "", true, true, false},
      {"host, settled", 1, 1, 1, 1, 1, true, "PAUSING EVERY PEER ON ONE FRAME...", true, false, true},
      {"host, not settled", 1, 1, 0, 1, 1, true, "PAUSING EVERY PEER ON ONE FRAME...", false, false, false},
      {"guest, settled", 1, 0, 1, 1, 1, true, "PAUSING EVERY PEER ON ONE FRAME...", false, false, false},
      {"guest, not settled", 1, 0, 0, 1, 1, true, "PAUSING EVERY PEER ON ONE FRAME...", false, false, false},
      {"pause refused", 1, 1, 1, 0, 1, false, "", false, false, false},
      {"host, pause over", 1, 1, 1, 1, 0, true, "PAUSING EVERY PEER ON ONE FRAME...", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state_menu_reset();
    g_net = Session{};
    select_quick_then_close();
    // Session's order differs from the table's: settled comes third in Case but fifth here.
    g_net = Session{c.active, c.host, c.pause_ok, c.pause_active, c.settled, 1, 1, {}};
    const bool opened = state_menu_open(0);
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(g_net.calls.size() > 0 && g_net.calls[0] == "pause", c.active != 0) << "a pause is asked in a session only";
    if (!opened) {
      EXPECT_FALSE(state_menu_is_open());
      continue;
    }
    EXPECT_STREQ(state_menu_status(), c.status);
    const int first = c.active ? 0 : STATE_MENU_QUICK;
    EXPECT_EQ(state_menu_selected(), first) << "the quick slot is not offered in a session";
    state_menu_pump(0, 0);
    // Released again at 20, so DOWN is one press and does not repeat.
    state_menu_pump(DOWN, 10);
    state_menu_pump(0, 20);
    state_menu_key('3', false);
    // Key '3' goes straight to index 2 wherever DOWN had moved. Rows that ignore input stay at 0,
    // since those that open are all in a session.
    const int moved = c.acts ? 2 : first;
    EXPECT_EQ(state_menu_selected(), moved);
    state_menu_key('q', false);
    EXPECT_EQ(state_menu_selected(), c.acts && !c.active ? STATE_MENU_QUICK : moved);
    g_net.calls.clear();
    state_menu_key(kEscape, false);
    if (!c.acts) {
      EXPECT_TRUE(state_menu_is_open()) << "ignored input closes nothing";
      // The close itself, as the program's event loop asks it.
      state_menu_close();
    }
    // In a session whose pause is still active, even the direct close leaves the menu open.
    EXPECT_EQ(state_menu_is_open(), !c.closes && c.active && c.pause_active);
    const bool resumed = !g_net.calls.empty() && g_net.calls.back() == "resume";
    // The direct close asks for a resume when the peer is host, settled or not: "host, not
    // settled" logs one here although its Escape did nothing. A guest never asks.
    EXPECT_EQ(resumed, c.resumes || (!c.acts && c.host && c.active && c.pause_active));
  }
}

TEST_F(SessionMenu, SlotCountAndHelpLine) {
  struct Case {
    int active;
    const char* counter;
    const char* help;
  } cases[] = {{0, "01-03 / 13", "KEYS: ARROWS SLOT  X LOAD  S SAVE  ESC BACK  Q QUICK"},
               {1, "01-03 / 12", "NETPLAY: THE HOST CONTROLS THIS MENU"}};
  for (const Case& c : cases) {
    state_menu_reset();
    g_net = Session{};
    g_net.active = c.active;
    g_net.host = g_net.settled = 1;
    // With the pause over, the close at the end of the pass shuts the menu instead of asking for a
    // resume.
    g_net.pause_active = 0;
    ASSERT_TRUE(state_menu_open(0));
    const uint32_t* canvas = state_menu_canvas(nullptr, nullptr);
    ASSERT_NE(canvas, nullptr);
    struct Text {
      int x, y;
      const char* text;
      uint32_t colour, bg;
    } texts[] = {{20, 42, c.counter, 0xFF7F8796u, 0xFF0F1118u}, {20, 422, c.help, 0xFFB8BDC8u, 0xFF171B25u}};
    for (const Text& t : texts) {
      // Glyphs are 8 by 8, so "01-03 / 13", ten characters, is compared as an 80 by 8 block
      // against the menu's own font drawn on the same background.
      const int w = 8 * (int)strlen(t.text);
      std::vector<uint32_t> ref(w * 8, t.bg);
      overlay_draw_text(ref.data(), w, 8, 0, 0, t.text, t.colour, 1);
      int bad = 0;
      for (int r = 0; r < 8; r++)
        for (int col = 0; col < w; col++) bad += canvas[(t.y + r) * 512 + t.x + col] != ref[r * w + col];
      EXPECT_EQ(bad, 0) << t.text;
    }
    // Upward from slot 0 wraps over the slots offered.
    state_menu_pump(0x010, 0);
    // Twelve slots end at index 11; outside a session the quick slot is the last one.
    EXPECT_EQ(state_menu_selected(), c.active ? 11 : STATE_MENU_QUICK);
    state_menu_close();
  }
}

TEST_F(SessionMenu, EveryChangeOfSlotIsShared) {
  for (int active : {0, 1}) {
    SCOPED_TRACE(active);
    state_menu_reset();
    g_net = Session{};
    if (active) session(1, 1);
    g_net.pause_active = 0;
    ASSERT_TRUE(state_menu_open(0));
    // Drops the "pause" that opening logs in a session, so both passes expect the same list: slot
    // changes are passed on without a session too.
    g_net.calls.clear();
    state_menu_pump(DOWN, 0);
    // DOWN is still held from the call before, so this step is the pad's repeat.
    state_menu_pump(DOWN, 350);
    state_menu_key('5', false);
    state_menu_select(7);
    EXPECT_EQ(g_net.calls, (std::vector<std::string>{"share 1", "share 2", "share 4", "share 7"}));
    state_menu_close();
  }
  // A quick slot turned into slot 0 at opening is shared too.
  state_menu_reset();
  g_net = Session{};
  select_quick_then_close();
  session(1, 1);
  ASSERT_TRUE(state_menu_open(0));
  // The pause is requested before the corrected slot is shared.
  EXPECT_EQ(g_net.calls, (std::vector<std::string>{"pause", "share 0"}));
}

TEST_F(SessionMenu, SaveAndLoadAreRequestsToEveryPeer) {
  session(1, 1);
  ASSERT_TRUE(state_menu_open(0));
  state_menu_key('4', false);  // slot index 3
  struct Case {
    uint32_t button;
    int accepted;
    bool file;
    const char* status;
    const char* call;  // null: no request
  } cases[] = {
      {X, 1, false, "SAVING SLOT 04 ON EVERY PEER", "save 3"},
      {X, 0, false, "BUSY - TRY AGAIN: SLOT 04", "save 3"},
      {A, 1, false, "SLOT 04 IS EMPTY", nullptr},
      {A, 1, true, "LOADING SLOT 04 ON EVERY PEER", "load 3"},
      {A, 0, true, "BUSY - TRY AGAIN: SLOT 04", "load 3"},
  };
  char path[512];
  slot_path(3, path, sizeof path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Each row decides for itself whether the slot has a file; the "IS EMPTY" row depends on there
    // being none, and is refused before a request is made.
    unlink(path);
    if (c.file) {
      FILE* f = fopen(path, "wb");
      ASSERT_NE(f, nullptr);
      fputs("state", f);
      fclose(f);
    }
    g_net.save_ok = g_net.load_ok = c.accepted;
    g_net.calls.clear();
    state_menu_pump(c.button, 0);
    // The release makes the next row's button a new press.
    state_menu_pump(0, 10);
    EXPECT_STREQ(state_menu_status(), c.status);
    EXPECT_EQ(g_net.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    EXPECT_TRUE(state_menu_is_open()) << "the peers answer, not the menu";
  }
  EXPECT_EQ(g_local_saves, 0);
  EXPECT_EQ(g_local_loads, 0);
  // A guest's buttons ask nothing.
  g_net.host = 0;
  g_net.calls.clear();
  // The last row left the slot's file in place, so it is the guest role, not an empty slot, that
  // stops the load.
  state_menu_pump(X, 20);
  state_menu_pump(A, 30);
  EXPECT_TRUE(g_net.calls.empty());
}

// Three plain colours tell which field was taken last, so the first pixel is enough. Red is taken
// before the pause settles, blue is ignored after it, and green counts only once the menu is
// closed.
TEST_F(SessionMenu, LiveThumbnailOnlyBeforeThePauseSettles) {
  std::vector<uint32_t> red(64 * 32, 0xFF0000u), blue(64 * 32, 0x0000FFu), green(64 * 32, 0x00FF00u);
  session(1, 0);
  ASSERT_TRUE(state_menu_open(0));
  field_thumbnail(red.data(), 64, 32);
  EXPECT_EQ(thumbnail_current(nullptr)[0], 0xFFFF0000u) << "the game still runs up to the shared frame";
  g_net.settled = 1;
  field_thumbnail(blue.data(), 64, 32);
  EXPECT_EQ(thumbnail_current(nullptr)[0], 0xFFFF0000u);
  // Otherwise the close would only ask for a resume and leave the menu open.
  g_net.pause_active = 0;
  state_menu_close();
  g_net = Session{};
  ASSERT_TRUE(state_menu_open(0));
  field_thumbnail(green.data(), 64, 32);
  EXPECT_EQ(thumbnail_current(nullptr)[0], 0xFFFF0000u) << "no session: nothing while open";
  state_menu_close();
  field_thumbnail(green.data(), 64, 32);
  EXPECT_EQ(thumbnail_current(nullptr)[0], 0xFF00FF00u);
}

}  // namespace
