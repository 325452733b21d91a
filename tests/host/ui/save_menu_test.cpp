#include "host/ui/save_menu.h"

#include <gtest/gtest.h>
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/base/overlay.h"
#include "host/config/keybinds.h"
#include "host/ui/hud.h"
#include "host/ui/player_message.h"
#include "runtime/file/atomic_file.h"
#include "tests/replay/write_fault_drill.h"

namespace {

// Ports word bits (serial order).
constexpr uint32_t B = 0x001, SEL = 0x004, UP = 0x010, DOWN = 0x020, A = 0x100, X = 0x200, R = 0x800;

std::string g_dir;
bool g_fail_save = false, g_fail_load = false;
int g_loads = 0;
std::string g_last_load;

void slot_path(int slot, char* buffer, size_t size) {
  if (slot == STATE_MENU_QUICK)
    snprintf(buffer, size, "%s/quick.sav", g_dir.c_str());
  else
    snprintf(buffer, size, "%s/save%d.sav", g_dir.c_str(), slot);
}
bool g_thumb_beside = false;  // a thumbnail lay beside the state as it was written
bool save_file(const char* path) {
  struct stat st;
  g_thumb_beside = stat((std::string(path) + ".thumb").c_str(), &st) == 0;
  if (g_fail_save) return false;
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  fputs("state", f);
  return fclose(f) == 0;
}
bool load_file(const char* path) {
  g_loads++;
  g_last_load = path;
  return !g_fail_load;
}

// A 256 x 224 picture with a distinct colour per pixel position.
std::vector<uint32_t> g_picture;
bool picture(uint32_t* dst, size_t capacity, int32_t* w, int32_t* h) {
  if (capacity < g_picture.size()) return false;
  memcpy(dst, g_picture.data(), g_picture.size() * 4);
  *w = 256;
  *h = 224;
  return true;
}

uint64_t g_now = 0;
uint64_t fake_ms() { return g_now; }

class SaveMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/save_menu_testXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    g_dir = tmpl;
    made_ = tmpl;
    g_fail_save = g_fail_load = false;
    g_loads = 0;
    state_menu_reset();
    hud_reset();
    hud_clock_set(fake_ms);
    state_menu_file_ops_set(&ops_);
    g_picture.resize(256 * 224);
    for (int y = 0; y < 224; y++)
      for (int x = 0; x < 256; x++) g_picture[y * 256 + x] = (uint32_t)(y << 8 | x);
    thumbnail_source_set(picture);
  }
  void TearDown() override {
    state_menu_reset();
    state_menu_file_ops_set(nullptr);
    hud_clock_set(nullptr);
    hud_reset();
    // Only the folder mkdtemp made, with the files the tests put in it.
    for (int slot = 0; slot < STATE_MENU_SLOTS; slot++) {
      char buf[512];
      snprintf(buf, sizeof buf, "%s/%s%d.sav", made_.c_str(), "save", slot);
      unlink(buf);
      snprintf(buf, sizeof buf, "%s/%s%d.sav.thumb", made_.c_str(), "save", slot);
      unlink(buf);
    }
    unlink((made_ + "/quick.sav").c_str());
    unlink((made_ + "/quick.sav.thumb").c_str());
    EXPECT_EQ(rmdir(made_.c_str()), 0);
  }
  std::string made_;
  const SaveMenuFileOps ops_ = {nullptr, slot_path, save_file, load_file, nullptr};
  static std::string path(int slot, const char* suffix = "") {
    char buf[512];
    slot_path(slot, buf, sizeof buf);
    return std::string(buf) + suffix;
  }
};

TEST_F(SaveMenu, PadStateMachine) {
  struct Step {
    uint32_t ports;
    uint64_t ms;
    bool open;
    int selected;
  } steps[] = {
      {SEL, 0, false, 0},           // closed: only remembered
      {SEL | R, 10, true, 0},       // the gesture opens
      {SEL | R, 20, true, 0},       // still held: no new press
      {0, 30, true, 0},
      {DOWN, 40, true, 1},          // moves at once
      {DOWN, 389, true, 1},
      {DOWN, 390, true, 2},         // 350 ms later
      {DOWN, 479, true, 2},
      {DOWN, 480, true, 3},         // then every 90 ms
      {DOWN, 570, true, 4},
      {0, 580, true, 4},            // released: stops
      {UP, 590, true, 3},
      {UP | DOWN, 600, true, 4},    // Down wins, a new direction moves at once
      {0, 610, true, 4},
      {UP, 620, true, 3}, {0, 621, true, 3}, {UP, 622, true, 2}, {0, 623, true, 2},
      {UP, 624, true, 1}, {0, 625, true, 1}, {UP, 626, true, 0}, {0, 627, true, 0},
      {UP, 628, true, 12},          // wraps to the quick slot
      {0, 629, true, 12},
      {DOWN, 630, true, 0},         // and back to slot 0
      {0, 640, true, 0},
      {R, 650, true, 0},            // R alone does not close
      {R | SEL, 660, true, 0},      // Select newly pressed with R held closes
  };
  // The first two steps go through the gesture path, the rest through the pump.
  int i = 0;
  for (const Step& s : steps) {
    if (!state_menu_is_open())
      state_menu_gesture(s.ports);
    else
      state_menu_pump(s.ports, s.ms);
    const bool want_open = i == (int)(sizeof steps / sizeof steps[0]) - 1 ? false : s.open;
    EXPECT_EQ(state_menu_is_open(), want_open) << "step " << i;
    if (want_open) {
      EXPECT_EQ(state_menu_selected(), s.selected) << "step " << i;
    }
    i++;
  }
}

TEST_F(SaveMenu, GestureNeedsFreshCombination) {
  struct Step {
    uint32_t ports;
    bool opened;
    bool close_after;
  } steps[] = {
      {R, false, false},            // half of it
      {SEL | R | A, true, true},    // completed: opens, other buttons do not matter
      {SEL | R, false, false},      // still held since the close
      {SEL, false, false},
      {SEL | R, true, false},
      {SEL | R, false, false},      // already open
  };
  int i = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(state_menu_gesture(s.ports), s.opened) << "step " << i;
    if (s.close_after) state_menu_close();
    i++;
  }
  EXPECT_TRUE(state_menu_is_open());
  EXPECT_FALSE(state_menu_open(0));
}

TEST_F(SaveMenu, CloseWithBHidesBUntilReleased) {
  ASSERT_TRUE(state_menu_open(0));
  state_menu_pump(B | A, 0);  // B wins over the load
  EXPECT_FALSE(state_menu_is_open());
  EXPECT_EQ(g_loads, 0);
  EXPECT_EQ(state_menu_held_filter(B | A | UP), UP);
  EXPECT_EQ(state_menu_held_filter(B), 0u);   // A released: only B stays held
  EXPECT_EQ(state_menu_held_filter(A), A);    // B released: A is seen again
  EXPECT_EQ(state_menu_held_filter(B), B);
}

TEST_F(SaveMenu, Keys) {
  struct Case {
    uint32_t key;
    bool repeat;
    int selected;
    bool open;
  } cases[] = {{'1', false, 0, true}, {'9', false, 8, true},  {'0', false, 9, true},  {'-', false, 10, true},
               {'=', false, 11, true}, {'q', false, 12, true}, {'5', true, 12, true}, {'a', false, 12, true},
               {0x1B, true, 12, true}, {0x1B, false, 12, false}};
  ASSERT_TRUE(state_menu_open(0));
  for (const Case& c : cases) {
    state_menu_key(c.key, c.repeat);
    EXPECT_EQ(state_menu_is_open(), c.open) << c.key;
    EXPECT_EQ(state_menu_selected(), c.selected) << c.key;
  }
  state_menu_key('3', false);  // nothing while closed
  EXPECT_EQ(state_menu_selected(), 12);
  ASSERT_TRUE(state_menu_open(0));
  state_menu_key(0x08, false);  // Backspace
  EXPECT_FALSE(state_menu_is_open());
}

// A message still shown as the menu opens goes on on its status line, and
// no box is left over the menu's title bar; the status line's letters grow
// for a window that shows the canvas small.
TEST_F(SaveMenu, AMessageShownAsTheMenuOpensGoesToItsStatusLine) {
  player_message_show("Unable to save state to saves/save0.sav: File too large", 8000);
  ASSERT_TRUE(toast_visible());
  ASSERT_TRUE(state_menu_open(0));
  EXPECT_STREQ(state_menu_status(), "UNABLE TO SAVE STATE TO SAVES/SAVE0.SAV: FILE TOO LARGE");
  EXPECT_FALSE(toast_visible());
  state_menu_status_scale_set(2);
  const uint32_t* canvas = state_menu_canvas(nullptr, nullptr);
  ASSERT_NE(canvas, nullptr);
  // 29 letters a line of two canvas pixels each, the last line at the bottom.
  const char* lines[] = {"UNABLE TO SAVE STATE TO", "SAVES/SAVE0.SAV: FILE TOO", "LARGE"};
  for (int i = 0; i < 3; i++) {
    const int w = 16 * (int)strlen(lines[i]), y = 448 - 4 - 16 - 18 * (2 - i);
    std::vector<uint32_t> ref((size_t)w * 16, 0xFF171B25u);
    overlay_draw_text(ref.data(), w, 16, 0, 0, lines[i], 0xFFFFD24Du, 2);
    int bad = 0;
    for (int r = 0; r < 16; r++)
      for (int c = 0; c < w; c++) bad += canvas[(y + r) * 512 + 20 + c] != ref[(size_t)r * w + c];
    EXPECT_EQ(bad, 0) << lines[i];
  }
  state_menu_status_scale_set(1);
  state_menu_close();
}

// A line told below a shown message joins it, each on a row of its own
// for the new line's time; the menu opened then shows both on its status
// line.
TEST_F(SaveMenu, ALineToldBelowAMessageJoinsIt) {
  player_message_more("Slot 2 saved", 2000);
  EXPECT_STREQ(hud_toast_text(), "Slot 2 saved");
  player_message_more("keybinds.ini: key 'P' is bound twice", 8000);
  EXPECT_STREQ(hud_toast_text(), "Slot 2 saved\nkeybinds.ini: key 'P' is bound twice");
  ASSERT_TRUE(state_menu_open(0));
  EXPECT_STREQ(state_menu_status(), "SLOT 2 SAVED KEYBINDS.INI: KEY 'P' IS BOUND TWICE");
}

TEST_F(SaveMenu, LoadEmptySaveThenLoad) {
  ASSERT_TRUE(state_menu_open(0));
  state_menu_key('5', false);  // slot index 4
  state_menu_pump(A, 0);
  EXPECT_TRUE(state_menu_is_open());
  EXPECT_STREQ(state_menu_status(), "SLOT 05 IS EMPTY");
  EXPECT_FALSE(toast_visible()) << "the open menu's status line says it, no toast over the menu";
  EXPECT_EQ(g_loads, 0);

  state_menu_pump(X, 10);
  EXPECT_STREQ(state_menu_status(), "SAVED SLOT 05");
  EXPECT_FALSE(toast_visible());
  EXPECT_TRUE(slot_file_present(4));
  ASSERT_NE(slot_thumbnail(4), nullptr);  // reloaded after the save
  // The thumbnail is the picture downsampled, alpha forced.
  EXPECT_EQ(slot_thumbnail(4)[0], 0xFF000000u);
  EXPECT_EQ(slot_thumbnail(4)[111 * 128 + 127], 0xFF000000u | (222u << 8) | 254u);  // row 111*224/112, col 127*256/128

  state_menu_pump(0, 20);
  g_fail_load = true;
  state_menu_pump(A, 30);
  EXPECT_TRUE(state_menu_is_open());
  EXPECT_STREQ(state_menu_status(), "LOAD FAILED: SLOT 05");
  g_fail_load = false;
  state_menu_pump(0, 40);
  state_menu_pump(A, 50);
  EXPECT_FALSE(state_menu_is_open());
  EXPECT_EQ(g_last_load, path(4));
  EXPECT_STREQ(hud_toast_text(), "Slot 5 loaded");
}

TEST_F(SaveMenu, QuickSlotTexts) {
  ASSERT_TRUE(state_menu_open(0));
  state_menu_key('q', false);
  state_menu_pump(A, 0);
  EXPECT_STREQ(state_menu_status(), "QUICK SLOT IS EMPTY");
  EXPECT_FALSE(toast_visible());
  g_fail_save = true;
  state_menu_pump(X, 10);
  EXPECT_STREQ(state_menu_status(), "QUICK SAVE FAILED");
  g_fail_save = false;
  state_menu_pump(0, 20);
  state_menu_pump(X, 30);
  EXPECT_STREQ(state_menu_status(), "QUICK STATE SAVED");
  EXPECT_FALSE(toast_visible());
  state_menu_pump(0, 40);
  state_menu_pump(A, 50);
  EXPECT_FALSE(state_menu_is_open());
  EXPECT_STREQ(hud_toast_text(), "Quick state loaded");
}

TEST_F(SaveMenu, PathTooLong) {
  // A slot path that cannot be formed comes back empty.
  SaveMenuFileOps ops = {nullptr, [](int, char* b, size_t) { b[0] = 0; }, save_file, load_file, nullptr};
  state_menu_file_ops_set(&ops);
  EXPECT_FALSE(slot_save(3));
  char buf[512];
  EXPECT_FALSE(thumbnail_path(3, buf, sizeof buf));
  ASSERT_TRUE(state_menu_open(0));
  state_menu_key('4', false);
  state_menu_pump(X, 0);
  EXPECT_STREQ(state_menu_status(), "SAVE FAILED: SLOT 04");
  state_menu_pump(0, 1);
  state_menu_pump(A, 2);
  EXPECT_STREQ(state_menu_status(), "LOAD FAILED: SLOT 04");
}

size_t full_disk_fwrite(const void*, size_t, size_t, FILE*) {
  errno = ENOSPC;
  return 0;
}

TEST_F(SaveMenu, AFailedThumbnailWriteKeepsTheOldThumbnail) {
  thumbnail_capture(g_picture.data(), 256, 224);
  ASSERT_TRUE(thumbnail_write(2));
  ASSERT_TRUE(thumbnail_read(2));
  const std::vector<uint32_t> old(slot_thumbnail(2), slot_thumbnail(2) + 128 * 112);
  std::vector<uint32_t> other(256 * 224, 0x123456u);
  thumbnail_capture(other.data(), 256, 224);
  AtomicFileCalls calls{};
  calls.fwrite_call = full_disk_fwrite;
  atomic_file_calls_set(&calls);
  EXPECT_FALSE(thumbnail_write(2));
  atomic_file_calls_set(nullptr);
  ASSERT_TRUE(thumbnail_read(2));
  EXPECT_EQ(memcmp(slot_thumbnail(2), old.data(), old.size() * 4), 0);
}

int failing_rename(const char*, const char*) { return errno = EIO, -1; }

TEST_F(SaveMenu, AStateIsNeverPublishedBesideAnotherMomentsPicture) {
  ASSERT_TRUE(slot_save(2));
  ASSERT_NE(slot_thumbnail(2), nullptr);
  // The next save's thumbnail never lands (the program is stopped there, or
  // the disk is full): the new state has no picture rather than the old one.
  for (uint32_t& p : g_picture) p = 0x123456u;
  AtomicFileCalls calls = *atomic_file_system_calls();
  calls.rename_call = failing_rename;
  atomic_file_calls_set(&calls);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(slot_save(2));
  const std::string err = testing::internal::GetCapturedStderr();
  atomic_file_calls_set(nullptr);
  EXPECT_FALSE(g_thumb_beside) << "the old picture was still there when the state was written";
  EXPECT_EQ(slot_thumbnail(2), nullptr);
  EXPECT_NE(err.find("[saves] slot 3 thumbnail " + path(2, ".thumb") + " not written (Input/output error)"),
            std::string::npos)
      << err;
  // With the writer back the pair is whole again.
  ASSERT_TRUE(slot_save(2));
  ASSERT_NE(slot_thumbnail(2), nullptr);
  EXPECT_EQ(slot_thumbnail(2)[0], 0xFF123456u);
}

// The program's state writer: the whole file through a temporary one, or
// nothing. Each save writes another state.
int g_saves = 0;
bool save_whole(const char* path) {
  const std::string bytes = "state " + std::to_string(++g_saves);
  return atomic_file_write(path, bytes.data(), bytes.size()) == 1;
}

std::vector<std::string> sorted_folder(const std::string& dir) {
  std::vector<std::string> names = write_drill::folder(dir);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(SaveMenu, ARefusedSaveKeepsTheOldStateAndItsPicture) {
  SaveMenuFileOps ops = {nullptr, slot_path, save_whole, load_file, nullptr};
  state_menu_file_ops_set(&ops);
  const std::vector<std::string> pair = {"save2.sav", "save2.sav.thumb"};
  uint32_t colour = 0x102030u;
  for (write_drill::Step step : write_drill::kSteps) {
    SCOPED_TRACE(write_drill::step_name(step));
    for (uint32_t& p : g_picture) p = colour;
    ASSERT_TRUE(slot_save(2));
    EXPECT_EQ(sorted_folder(g_dir), pair) << "the replaced picture is gone once the state is whole";
    const std::string state = write_drill::read_file(path(2)), thumb = write_drill::read_file(path(2, ".thumb"));
    // Another moment, and the disk refuses its state.
    for (uint32_t& p : g_picture) p = colour ^ 0xFFFFFFu;
    write_drill::fail_at(step);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(slot_save(2));
    testing::internal::GetCapturedStdout();
    write_drill::fail_at(write_drill::kNone);
    EXPECT_EQ(write_drill::read_file(path(2)), state);
    EXPECT_EQ(write_drill::read_file(path(2, ".thumb")), thumb);
    EXPECT_EQ(sorted_folder(g_dir), pair);
    ASSERT_TRUE(thumbnail_read(2));
    EXPECT_EQ(slot_thumbnail(2)[0], 0xFF000000u | colour);
    colour += 0x010101u;
  }
  // A refused first save of a slot leaves it as empty as it was.
  write_drill::fail_at(write_drill::kWrite);
  EXPECT_FALSE(slot_save(5));
  write_drill::fail_at(write_drill::kNone);
  EXPECT_EQ(sorted_folder(g_dir), pair);
}

// Every line about a slot counts it as the menu does: from 1, or the quick
// slot by name.
TEST_F(SaveMenu, SlotLinesCountFromOne) {
  struct Case {
    int slot;
    const char* name;
  } cases[] = {{0, "slot 1"}, {2, "slot 3"}, {11, "slot 12"}, {STATE_MENU_QUICK, "quick slot"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AtomicFileCalls calls{};
    calls.fwrite_call = full_disk_fwrite;
    atomic_file_calls_set(&calls);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(slot_save(c.slot));  // the state is written, its picture is not
    const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
    atomic_file_calls_set(nullptr);
    EXPECT_EQ(out, "*** Saving " + std::string(c.name) + ": " + path(c.slot) + "\n");
    EXPECT_EQ(err.rfind("[saves] " + std::string(c.name) + " thumbnail " + path(c.slot, ".thumb") +
                            " not written (No space left on device)\n",
                        0),
              0u)
        << err;
  }
  // A state path that leaves no room for the thumbnail's name.
  SaveMenuFileOps ops = {nullptr, [](int, char* b, size_t size) { snprintf(b, size, "%s", std::string(508, 'x').c_str()); },
                         save_file, load_file, nullptr};
  state_menu_file_ops_set(&ops);
  char buf[512];
  testing::internal::CaptureStderr();
  EXPECT_FALSE(thumbnail_path(6, buf, sizeof buf));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[saves] slot 7 thumbnail path too long\n");
}

// The Load commands: a slot without a state loads nothing and says so on the
// picture and in the log; a saved one loads.
TEST_F(SaveMenu, LoadCommandOnAnEmptySlotSaysSo) {
  struct Case {
    int slot;
    const char* toast;
    const char* line;
    const char* file;  // null: none
  } cases[] = {{6, "Slot 7 empty", "*** Slot 7 is empty", nullptr},
               {0, "Slot 1 empty", "*** Slot 1 is empty", ""},
               {STATE_MENU_QUICK, "Quick slot is empty", "*** Quick slot is empty", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    hud_reset();
    if (c.file) write_drill::write_file(path(c.slot), c.file);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(slot_load(c.slot));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_loads, 0);
    EXPECT_EQ(out, std::string(c.line) + " (no state in " + path(c.slot) + "); nothing loaded\n");
    EXPECT_TRUE(toast_visible());
    EXPECT_STREQ(hud_toast_text(), c.toast);
  }
  // Once saved, the same command loads the state and names the file.
  write_drill::write_file(path(6), "state");
  hud_reset();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(slot_load(6));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** Loading slot 7: " + path(6) + "\n");
  EXPECT_EQ(g_loads, 1);
  EXPECT_EQ(g_last_load, path(6));
  EXPECT_FALSE(toast_visible());
  g_fail_load = true;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(slot_load(6));
  testing::internal::GetCapturedStdout();
}

TEST_F(SaveMenu, AThumbnailThatIsNotARegularFileIsRefusedAtOnce) {
  struct Case {
    const char* name;
    std::function<int(const std::string&)> make;
  } cases[] = {{"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600); }},
               {"link to a device", [](const std::string& p) { return symlink("/dev/zero", p.c_str()); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string thumb = path(3, ".thumb");
    ASSERT_EQ(c.make(thumb), 0);
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(thumbnail_read(3));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[saves] " + thumb + ": not a regular file\n");
    EXPECT_EQ(slot_thumbnail(3), nullptr);
    unlink(thumb.c_str());
  }
}

TEST_F(SaveMenu, ThumbnailFiles) {
  thumbnail_capture(g_picture.data(), 256, 224);
  ASSERT_TRUE(thumbnail_write(2));
  ASSERT_TRUE(thumbnail_read(2));
  bool captured = false;
  const uint32_t* cur = thumbnail_current(&captured);
  EXPECT_TRUE(captured);
  EXPECT_EQ(memcmp(slot_thumbnail(2), cur, 128 * 112 * 4), 0);

  // The file layout: magic, width, height, little-endian pixels.
  FILE* f = fopen(path(2, ".thumb").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  uint8_t head[16];
  ASSERT_EQ(fread(head, 1, 16, f), 16u);
  fseek(f, 0, SEEK_END);
  EXPECT_EQ(ftell(f), 12 + 57344);
  fclose(f);
  const uint8_t want[16] = {'S', 'T', 'H', 'B', 128, 0, 0, 0, 112, 0, 0, 0, 0, 0, 0, 0xFF};
  EXPECT_EQ(memcmp(head, want, 16), 0);

  // Damaged files are ignored.
  struct Case {
    const char* name;
    long offset;
    uint8_t byte;
    long truncate;
  } cases[] = {{"height 111", 8, 111, -1}, {"magic", 0, 'X', -1}, {"width", 4, 127, -1}, {"short", 0, 'S', 1000},
               {"longer", 0, 'S', 12 + 57344 + 4}};
  for (const Case& c : cases) {
    ASSERT_TRUE(thumbnail_write(2));
    FILE* g = fopen(path(2, ".thumb").c_str(), "r+b");
    ASSERT_NE(g, nullptr);
    fseek(g, c.offset, SEEK_SET);
    fputc(c.byte, g);
    fclose(g);
    if (c.truncate >= 0) {
      ASSERT_EQ(truncate(path(2, ".thumb").c_str(), c.truncate), 0);
    }
    EXPECT_FALSE(thumbnail_read(2)) << c.name;
    EXPECT_EQ(slot_thumbnail(2), nullptr) << c.name;
  }
}

TEST_F(SaveMenu, FieldThumbnailSkipsWhileOpen) {
  std::vector<uint32_t> red(64 * 32, 0xFF0000u);
  field_thumbnail(red.data(), 64, 32);
  EXPECT_EQ(thumbnail_current(nullptr)[0], 0xFFFF0000u);
  ASSERT_TRUE(state_menu_open(0));
  std::vector<uint32_t> blue(64 * 32, 0x0000FFu);
  field_thumbnail(blue.data(), 64, 32);
  EXPECT_EQ(thumbnail_current(nullptr)[0], 0xFFFF0000u);
}

// Draws text onto a copy of a canvas region's background and compares.
void expect_text(const uint32_t* canvas, int x, int y, const char* text, uint32_t colour, uint32_t bg,
                 const char* what) {
  const int w = 8 * (int)strlen(text);
  std::vector<uint32_t> ref(w * 8, bg);
  overlay_draw_text(ref.data(), w, 8, 0, 0, text, colour, 1);
  int bad = 0;
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < w; c++) bad += canvas[(y + r) * 512 + x + c] != ref[r * w + c];
  EXPECT_EQ(bad, 0) << what << ": " << text;
}

TEST_F(SaveMenu, CanvasRows) {
  EXPECT_EQ(state_menu_canvas(nullptr, nullptr), nullptr);
  ASSERT_TRUE(state_menu_open(0));
  int32_t w = 0, h = 0;
  const uint32_t* c = state_menu_canvas(&w, &h);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 448);
  expect_text(c, 20, 42, "01-03 / 13", 0xFF7F8796u, 0xFF0F1118u, "counter");
  expect_text(c, 32, 66, "SLOT 01", 0xFFFFD24Du, 0xFF2B2830u, "selected row");
  expect_text(c, 32, 178, "SLOT 02", 0xFFE2E5EBu, 0xFF191D27u, "row 2");
  expect_text(c, 32, 290, "SLOT 03", 0xFFE2E5EBu, 0xFF191D27u, "row 3");
  expect_text(c, 142, 98, "NEW", 0xFF707887u, 0xFF242A35u, "placeholder");
  expect_text(c, 242, 94, "NEW SLOT", 0xFFFFFFFFu, 0xFF2B2830u, "time");
  expect_text(c, 420, 136, "SELECT", 0xFFFFD24Du, 0xFF2B2830u, "select mark");
  expect_text(c, 20, 422, "KEYS: ARROWS SLOT  X LOAD  S SAVE  ESC BACK  Q QUICK", 0xFFB8BDC8u, 0xFF171B25u, "help");
  EXPECT_EQ(c[52 * 512 + 20], 0xFFFFD24Du);   // selected outline
  EXPECT_EQ(c[164 * 512 + 20], 0xFF303746u);  // other outline
  EXPECT_EQ(c[0], 0xFF171B25u);               // title bar
  EXPECT_EQ(c[447 * 512 + 511], 0xFF171B25u); // bottom bar

  // Slot index 11: rows SLOT 11, SLOT 12, QUICK; a saved slot 10 shows its thumbnail.
  thumbnail_capture(g_picture.data(), 256, 224);
  ASSERT_TRUE(slot_save(10));
  state_menu_key('=', false);
  state_menu_status_set("HELLO");
  c = state_menu_canvas(nullptr, nullptr);
  expect_text(c, 20, 42, "11-13 / 13", 0xFF7F8796u, 0xFF0F1118u, "counter");
  expect_text(c, 32, 66, "SLOT 11", 0xFFE2E5EBu, 0xFF191D27u, "row 1");
  expect_text(c, 32, 178, "SLOT 12", 0xFFFFD24Du, 0xFF2B2830u, "selected row");
  expect_text(c, 32, 290, "QUICK", 0xFFE2E5EBu, 0xFF191D27u, "quick row");
  expect_text(c, 20, 436, "HELLO", 0xFFFFD24Du, 0xFF171B25u, "status");
  const uint32_t* t = slot_thumbnail(10);
  ASSERT_NE(t, nullptr);
  for (int r : {1, 50, 98})
    for (int col : {1, 60, 114})
      EXPECT_EQ(c[(55 + r) * 512 + 108 + col], t[(r * 112 / 100) * 128 + col * 128 / 116]) << r << "," << col;
  EXPECT_EQ(c[55 * 512 + 108], 0xFF3A4352u);  // thumbnail outline
}

// What is no regular file in a slot's place (a FIFO, a folder), or a place
// that cannot be looked at (as a pulled stick's, here a link to itself), is
// shown as unusable with what it is, never as a saved or a new slot, and
// loading it names the reason without handing it to the loader.
// The key line names the keys that act now: player 1's keys of A (load),
// X (save) and up and down (the slot) as rebound, the menu's own Escape
// and Q; an unbound button's part is left out.
TEST_F(SaveMenu, TheKeyLineNamesTheKeysRebound) {
  const struct {
    int key_index;
    int32_t code;
    const char* line;
  } cases[] = {
      {0, 14, "KEYS: ARROWS SLOT  K LOAD  S SAVE  ESC BACK  Q QUICK"},       // A: X to K
      {2, 13, "KEYS: ARROWS SLOT  K LOAD  J SAVE  ESC BACK  Q QUICK"},       // X: S to J
      {8, 26, "KEYS: W DOWN SLOT  K LOAD  J SAVE  ESC BACK  Q QUICK"},       // up: W
      {0, 0, "KEYS: W DOWN SLOT  J SAVE  ESC BACK  Q QUICK"},                // A unbound
  };
  for (const auto& c : cases) {
    keybinds_set(1, c.key_index, c.code);
    ASSERT_TRUE(state_menu_open(0));
    const uint32_t* canvas = state_menu_canvas(nullptr, nullptr);
    expect_text(canvas, 20, 422, c.line, 0xFFB8BDC8u, 0xFF171B25u, "help");
    state_menu_close();
  }
  keybinds_restore_defaults(1);
}

TEST_F(SaveMenu, ASlotThatIsNotARegularFileIsShownUnusableAndRefused) {
  struct Case {
    const char* what;
    std::function<int(const std::string&)> make;
    const char* shown;
  } cases[] = {{"not a regular file", [](const std::string& p) { return mkfifo(p.c_str(), 0600); }, "NOT A REGULAR FILE"},
               {"a directory", [](const std::string& p) { return mkdir(p.c_str(), 0700); }, "A DIRECTORY"},
               {"Too many levels of symbolic links", [](const std::string& p) { return symlink(p.c_str(), p.c_str()); },
                "TOO MANY LEVELS OF SYMBOLIC\nLINKS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.make(path(1)), 0);
    state_menu_reset();
    state_menu_file_ops_set(&ops_);
    ASSERT_TRUE(state_menu_open(0));
    const uint32_t* canvas = state_menu_canvas(nullptr, nullptr);
    ASSERT_NE(canvas, nullptr);
    expect_text(canvas, 134, 210, "UNUSABLE", 0xFFFF6B6Bu, 0xFF242A35u, "placeholder");
    const std::string shown = c.shown, first = shown.substr(0, shown.find('\n'));
    if (first == shown) {
      expect_text(canvas, 242, 206, c.shown, 0xFFB2B8C2u, 0xFF191D27u, "in place of the date");
    } else {
      // A reason too long for the row takes two lines, broken at a space.
      expect_text(canvas, 242, 200, first.c_str(), 0xFFB2B8C2u, 0xFF191D27u, "first line");
      expect_text(canvas, 242, 212, shown.substr(first.size() + 1).c_str(), 0xFFB2B8C2u, 0xFF191D27u, "second line");
    }
    // Loading it from the open menu: the status line gives the reason, and
    // no toast lies over the menu's title bar.
    hud_reset();
    state_menu_key('2', false);
    testing::internal::CaptureStdout();
    state_menu_pump(A, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(state_menu_is_open());
    std::string status = "SLOT 2 NOT LOADED: " + shown;
    std::replace(status.begin(), status.end(), '\n', ' ');
    EXPECT_EQ(std::string(state_menu_status()), status);
    EXPECT_FALSE(toast_visible());
    canvas = state_menu_canvas(nullptr, nullptr);
    expect_text(canvas, 20, 436, status.c_str(), 0xFFFFD24Du, 0xFF171B25u, "status");
    state_menu_pump(0, 10);
    state_menu_close();
    hud_reset();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(slot_load(1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** Loading slot 2: " + path(1) + "\n*** Slot 2 not loaded (" +
                                                          path(1) + "): " + c.what + "; the game goes on unchanged\n");
    EXPECT_EQ(g_loads, 0);
    EXPECT_STREQ(hud_toast_text(), ("Slot 2 not loaded: " + std::string(c.what)).c_str());
    rmdir(path(1).c_str());
    unlink(path(1).c_str());
  }
}

// A refusal too long for one line of the menu is shown whole: wrapped at
// its spaces over the lines above the status line, a word longer than a
// line cut between letters, never dropped.
std::string g_load_error;
const char* load_error() { return g_load_error.c_str(); }

TEST_F(SaveMenu, ALongLoadRefusalIsShownWhole) {
  const std::string word(70, 'W');
  struct Case {
    const char* what;
    std::string reason;
    std::vector<std::string> lines;  // as drawn, top to bottom
  } const cases[] = {
      {"fits one line", "bad magic", {"SLOT 1 NOT LOADED: BAD MAGIC"}},
      {"three lines at spaces",
       "the state was saved by another version of the game image and its machine section does not match this one",
       {"SLOT 1 NOT LOADED: THE STATE WAS SAVED BY ANOTHER VERSION",
        "OF THE GAME IMAGE AND ITS MACHINE SECTION DOES NOT MATCH", "THIS ONE"}},
      {"a word longer than a line", word,
       {"SLOT 1 NOT LOADED:", std::string(59, 'W'), std::string(11, 'W')}},
      {"a letter where the line ends", std::string(58, 'W') + "\xC3\xA9X",
       {"SLOT 1 NOT LOADED:", std::string(58, 'W'), "\xC3\xA9X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_load_error = c.reason;
    const SaveMenuFileOps ops = {nullptr, slot_path, save_file, load_file, load_error};
    state_menu_file_ops_set(&ops);
    ASSERT_TRUE(slot_save(0));
    ASSERT_TRUE(state_menu_open(0));
    g_fail_load = true;
    testing::internal::CaptureStdout();
    state_menu_pump(A, 10);
    testing::internal::GetCapturedStdout();
    g_fail_load = false;
    ASSERT_TRUE(state_menu_is_open());
    std::string upper = c.reason;
    for (char& ch : upper) ch = (char)toupper((unsigned char)ch);
    EXPECT_EQ(std::string(state_menu_status()), "SLOT 1 NOT LOADED: " + upper);
    const uint32_t* canvas = state_menu_canvas(nullptr, nullptr);
    ASSERT_NE(canvas, nullptr);
    const int n = (int)c.lines.size();
    for (int i = 0; i < n; i++)
      expect_text(canvas, 20, 436 - 14 * (n - 1 - i), c.lines[i].c_str(), 0xFFFFD24Du, 0xFF171B25u, "status");
    if (n == 1)
      expect_text(canvas, 20, 422, "KEYS: ARROWS SLOT  X LOAD  S SAVE  ESC BACK  Q QUICK", 0xFFB8BDC8u, 0xFF171B25u,
                  "help under a short status");
    state_menu_pump(0, 20);
    state_menu_close();
    state_menu_file_ops_set(&ops_);
  }
}

// A save the console refuses with its reason (told through the one rule
// for the player's messages) keeps that reason on the open menu's status
// line, over the menu's own "SAVE FAILED"; closed, it is the message line.
TEST_F(SaveMenu, ARefusedSaveShowsItsReason) {
  const std::string reason = "Unable to save state to saves/save0.sav: File too large";
  static std::string s_reason;
  s_reason = reason;
  const SaveMenuFileOps ops = {nullptr, slot_path,
                               [](const char*) {
                                 player_message_show(s_reason.c_str(), 8000);
                                 return false;
                               },
                               load_file, nullptr, nullptr};
  state_menu_file_ops_set(&ops);
  ASSERT_TRUE(state_menu_open(0));
  state_menu_pump(X, 10);
  EXPECT_STREQ(state_menu_status(), "UNABLE TO SAVE STATE TO SAVES/SAVE0.SAV: FILE TOO LARGE");
  EXPECT_FALSE(toast_visible()) << "a toast over the menu's title bar";
  const uint32_t* canvas = state_menu_canvas(nullptr, nullptr);
  ASSERT_NE(canvas, nullptr);
  expect_text(canvas, 20, 436, "UNABLE TO SAVE STATE TO SAVES/SAVE0.SAV: FILE TOO LARGE", 0xFFFFD24Du, 0xFF171B25u,
              "status");
  // A refusal that says nothing keeps the menu's own line.
  state_menu_pump(0, 20);
  g_fail_save = true;
  state_menu_file_ops_set(&ops_);
  state_menu_pump(X, 30);
  EXPECT_STREQ(state_menu_status(), "SAVE FAILED: SLOT 01");
  state_menu_close();
  state_menu_file_ops_set(&ops);
  EXPECT_FALSE(slot_save(0));
  EXPECT_STREQ(hud_toast_text(), reason.c_str());
  EXPECT_TRUE(toast_visible());
  state_menu_file_ops_set(&ops_);
}

}  // namespace
