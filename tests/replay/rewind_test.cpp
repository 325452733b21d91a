// Rewind over a fake machine: the settings and their lines, the ring
// (interval, begin, stepping, commit, a refused load, a state that outgrew
// its slot, no allocation once full), the thumbnails and the film strip's
// pixels.
#include "replay/rewind.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fake_machine.h"
#include "host/base/overlay.h"
#include "runtime/checksum/checksum.h"

namespace {

const char* const kVars[] = {"QUILLON_REWIND", "QUILLON_REWIND_DEPTH", "QUILLON_REWIND_INTERVAL"};

class Rewind : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVars) unsetenv(v);
    snes_rewind_shutdown();
    snes_rewind_forget_settings();
    fake_machine_install();
  }
  void TearDown() override {
    snes_rewind_shutdown();
    snes_rewind_forget_settings();
    for (const char* v : kVars) unsetenv(v);
  }
  template <typename F>
  std::string quiet(F f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }
  std::string init() {
    return quiet([] { snes_rewind_init(); });
  }
  static RewindInfo info() {
    RewindInfo i;
    snes_rewind_info(&i);
    return i;
  }
  // n fields: each moves the fake machine on and captures.
  void fields(int n) {
    quiet([&] {
      for (int i = 0; i < n; i++) {
        fake_machine().position++;
        rewind_capture();
      }
    });
  }
  // The fake state held at a rewind position (-1 none).
  static int32_t state_at(int32_t position) {
    const uint8_t* state = nullptr;
    uint64_t size = 0;
    bool valid = false;
    if (!snes_rewind_slot(position, &state, &size, &valid, nullptr) || !valid) return -1;
    int32_t p;
    memcpy(&p, state, sizeof p);
    return p;
  }
};

TEST_F(Rewind, Settings) {
  struct Case {
    const char* what;
    bool enabled;
    int32_t depth, interval;  // configured
    const char *env_on, *env_depth, *env_interval;
    bool armed;
    int32_t want_depth, want_interval;
    const char* line;
  } cases[] = {
      {"defaults", true, 0, 0, nullptr, nullptr, nullptr, true, 60, 6,
       "[snes_rewind] 60 snapshots every 6 frames (6.0s of history)\n"},
      // A size outside its range is named, and the one in use kept.
      {"depth 3 is named", true, 0, 0, nullptr, "3", nullptr, true, 60, 6,
       "[snes_rewind] Can't parse 'QUILLON_REWIND_DEPTH' = '3' (not a whole number from 4 to 240); using 60\n"
       "[snes_rewind] 60 snapshots every 6 frames (6.0s of history)\n"},
      {"depth 241 is named", true, 0, 0, nullptr, "241", nullptr, true, 60, 6,
       "[snes_rewind] Can't parse 'QUILLON_REWIND_DEPTH' = '241' (not a whole number from 4 to 240); using 60\n"
       "[snes_rewind] 60 snapshots every 6 frames (6.0s of history)\n"},
      {"depths 4 and 240 are taken", true, 0, 0, nullptr, "4", nullptr, true, 4, 6,
       "[snes_rewind] 4 snapshots every 6 frames (0.4s of history)\n"},
      {"interval 0 is named", true, 0, 0, nullptr, nullptr, "0", true, 60, 6,
       "[snes_rewind] Can't parse 'QUILLON_REWIND_INTERVAL' = '0' (not a whole number from 1 to 60); using 6\n"
       "[snes_rewind] 60 snapshots every 6 frames (6.0s of history)\n"},
      {"interval 61 is named", true, 0, 0, nullptr, "240", "61", true, 240, 6,
       "[snes_rewind] Can't parse 'QUILLON_REWIND_INTERVAL' = '61' (not a whole number from 1 to 60); using 6\n"
       "[snes_rewind] 240 snapshots every 6 frames (24.0s of history)\n"},
      {"interval 60 is taken", true, 0, 0, nullptr, nullptr, "60", true, 60, 60,
       "[snes_rewind] 60 snapshots every 60 frames (60.0s of history)\n"},
      {"configured values are unclamped", true, 300, 90, nullptr, nullptr, nullptr, true, 300, 90,
       "[snes_rewind] 300 snapshots every 90 frames (450.0s of history)\n"},
      {"the variables beat the settings", true, 300, 90, nullptr, "10", "2", true, 10, 2,
       "[snes_rewind] 10 snapshots every 2 frames (0.3s of history)\n"},
      {"QUILLON_REWIND=0 disarms", true, 0, 0, "0", nullptr, nullptr, false, 60, 6, ""},
      {"QUILLON_REWIND=1 does not", true, 0, 0, "1", nullptr, nullptr, true, 60, 6,
       "[snes_rewind] 60 snapshots every 6 frames (6.0s of history)\n"},
      // The words config.ini takes for a switch; anything else is named.
      {"QUILLON_REWIND=off disarms", true, 0, 0, "off", nullptr, nullptr, false, 60, 6, ""},
      {"QUILLON_REWIND=False disarms", true, 0, 0, "False", nullptr, nullptr, false, 60, 6, ""},
      {"QUILLON_REWIND=no disarms", true, 0, 0, "no", nullptr, nullptr, false, 60, 6, ""},
      {"QUILLON_REWIND=maybe is named", true, 0, 0, "maybe", nullptr, nullptr, true, 60, 6,
       "[snes_rewind] Can't parse 'QUILLON_REWIND' = 'maybe' (not 1, 0, true, false, yes, no, on or off); using "
       "on\n[snes_rewind] 60 snapshots every 6 frames (6.0s of history)\n"},
      {"a trailing letter is no depth", true, 0, 0, nullptr, "10x", nullptr, true, 60, 6,
       "[snes_rewind] Can't parse 'QUILLON_REWIND_DEPTH' = '10x' (not a whole number from 4 to 240); using 60\n"
       "[snes_rewind] 60 snapshots every 6 frames (6.0s of history)\n"},
      {"nor an interval", true, 0, 0, nullptr, nullptr, "3 ", true, 60, 6,
       "[snes_rewind] Can't parse 'QUILLON_REWIND_INTERVAL' = '3 ' (not a whole number from 1 to 60); using 6\n"
       "[snes_rewind] 60 snapshots every 6 frames (6.0s of history)\n"},
      {"Enabled = 0 disarms", false, 0, 0, nullptr, nullptr, nullptr, false, 60, 6, ""},
  };
  for (const Case& c : cases) {
    snes_rewind_shutdown();
    snes_rewind_configure(c.enabled, c.depth, c.interval);
    const char* values[] = {c.env_on, c.env_depth, c.env_interval};
    for (int i = 0; i < 3; i++) {
      if (values[i])
        setenv(kVars[i], values[i], 1);
      else
        unsetenv(kVars[i]);
    }
    EXPECT_EQ(init(), c.line) << c.what;
    EXPECT_EQ(info().armed, c.armed) << c.what;
    EXPECT_EQ(info().ready, c.armed) << c.what;
    if (c.armed) {
      EXPECT_EQ(info().depth, c.want_depth) << c.what;
      EXPECT_EQ(info().interval, c.want_interval) << c.what;
    }
    // A second init changes nothing until a shutdown.
    EXPECT_EQ(init(), "") << c.what;
    snes_rewind_forget_settings();
  }
  // A disarmed ring takes nothing and never opens.
  fields(30);
  EXPECT_EQ(info().count, 0);
  EXPECT_FALSE(snes_rewind_begin());
}

TEST_F(Rewind, TheStateIsMeasuredOnceThroughTheScratch) {
  init();
  fake_machine().state_size = 1234567;
  const std::string err = quiet([] {
    for (int i = 0; i < 12; i++) rewind_capture();
  });
  EXPECT_EQ(err, "[snes_rewind] snapshot is 1234567 bytes; ring is 70.6 MB\n");
  const std::vector<uint64_t> want = {REWIND_MEASURE_SCRATCH, 1234567 + 1234567 / 8 + 4096, 1234567 + 1234567 / 8 + 4096};
  EXPECT_EQ(fake_machine().serialize_capacities, want);
  EXPECT_EQ(info().state_size, 1234567u);
  // A state too big for the scratch is tried again at the next snapshot.
  snes_rewind_shutdown();
  init();
  fake_machine().state_size = REWIND_MEASURE_SCRATCH + 1;
  fields(6);
  EXPECT_EQ(info().state_size, 0u);
  EXPECT_EQ(info().count, 0);
  fake_machine().state_size = 5000;
  fields(6);
  EXPECT_EQ(info().state_size, 5000u);
  EXPECT_EQ(info().count, 1);
}

// A cartridge with 1 MiB of battery RAM makes a state larger than the
// scratch: it is measured again in a buffer of the machine's bound, and the
// ring takes it as any other.
TEST_F(Rewind, AStateLargerThanTheScratchIsMeasuredThroughTheMachinesBound) {
  init();
  fake_machine().state_size = 2287191;
  fake_machine().bound = 2287300;
  const std::string err = quiet([] {
    for (int i = 0; i < 12; i++) rewind_capture();
  });
  EXPECT_EQ(err, "[snes_rewind] snapshot is 2287191 bytes; ring is 130.9 MB\n");
  EXPECT_EQ(info().state_size, 2287191u);
  EXPECT_EQ(info().count, 2);
  const std::vector<uint64_t> want = {REWIND_MEASURE_SCRATCH, 2287300 + 2287300 / 8 + 4096,
                                      2287191 + 2287191 / 8 + 4096, 2287191 + 2287191 / 8 + 4096};
  EXPECT_EQ(fake_machine().serialize_capacities, want);
  fields(0);
  EXPECT_TRUE(snes_rewind_begin());
  snes_rewind_cancel();
}

TEST_F(Rewind, TheRing) {
  init();  // 60 slots, every 6 fields
  fields(5);
  EXPECT_EQ(info().count, 0);
  fields(1);
  EXPECT_EQ(info().count, 1);  // on the sixth capture
  EXPECT_EQ(state_at(0), 6);
  EXPECT_FALSE(snes_rewind_begin());  // one snapshot is not enough
  fields(54);
  ASSERT_EQ(info().count, 10);
  EXPECT_EQ(state_at(0), 60);
  EXPECT_EQ(state_at(9), 6);

  ASSERT_TRUE(snes_rewind_begin());
  EXPECT_TRUE(snes_rewind_active());
  EXPECT_EQ(info().position, 0);
  snes_rewind_step(1);  // newer than the newest: stays
  EXPECT_EQ(info().position, 0);
  for (int i = 0; i < 12; i++) snes_rewind_step(-1);  // older than the oldest: stays
  EXPECT_EQ(info().position, 9);
  for (int i = 0; i < 6; i++) snes_rewind_step(1);
  EXPECT_EQ(info().position, 3);
  EXPECT_FLOAT_EQ(snes_rewind_seconds_back(), 0.3f);
  fields(6);  // nothing is taken while rewind mode is on
  EXPECT_EQ(info().count, 10);

  // Committing at position 3 of 10 loads it and forgets the three newer.
  fields(0);
  fake_machine().position = 1000;
  quiet([] { snes_rewind_commit(); });
  EXPECT_FALSE(snes_rewind_active());
  EXPECT_EQ(fake_machine().restored, std::vector<int32_t>{42});
  EXPECT_EQ(fake_machine().position, 42);
  EXPECT_EQ(info().count, 7);
  EXPECT_EQ(info().position, 0);
  EXPECT_EQ(info().countdown, 0);
  EXPECT_EQ(state_at(0), 42);
  EXPECT_EQ(state_at(6), 6);
  // The next snapshot lands after the loaded one, interval fields later.
  fields(6);
  EXPECT_EQ(info().count, 8);
  EXPECT_EQ(state_at(0), 48);
  EXPECT_EQ(state_at(1), 42);

  // Cancel leaves the ring as it was.
  ASSERT_TRUE(snes_rewind_begin());
  snes_rewind_step(-1);
  snes_rewind_cancel();
  EXPECT_FALSE(snes_rewind_active());
  EXPECT_EQ(info().position, 0);
  EXPECT_EQ(info().count, 8);
}

TEST_F(Rewind, ARefusedLoadStaysPut) {
  init();
  fields(30);
  ASSERT_TRUE(snes_rewind_begin());
  snes_rewind_step(-1);
  snes_rewind_step(-1);
  fake_machine().restore_fails = true;
  fake_machine().position = 77;
  EXPECT_EQ(quiet([] { snes_rewind_commit(); }), "[snes_rewind] snapshot 2 refused; staying put\n");
  EXPECT_FALSE(snes_rewind_active());
  EXPECT_EQ(fake_machine().position, 77);
  EXPECT_EQ(info().count, 5);
  EXPECT_EQ(info().position, 2);
  EXPECT_EQ(state_at(0), 30);
}

TEST_F(Rewind, AStateThatOutgrewItsSlotIsNotKept) {
  setenv("QUILLON_REWIND_DEPTH", "4", 1);
  setenv("QUILLON_REWIND_INTERVAL", "1", 1);
  init();
  fake_machine().state_size = 8000;
  fields(5);  // the ring has filled and wrapped once
  ASSERT_EQ(info().count, 4);
  const int32_t write_pos = info().write_pos;
  // Slots were sized for 8000 + 1000 + 4096 bytes.
  fake_machine().state_size = 8000 + 1000 + 4097;
  fields(1);
  EXPECT_EQ(info().count, 4);
  EXPECT_EQ(info().write_pos, write_pos);
  // The slot it was written into (the oldest) is no longer loadable.
  EXPECT_EQ(state_at(3), -1);
  EXPECT_EQ(state_at(0), 5);
}

TEST_F(Rewind, NothingIsAllocatedOnceTheRingHasFilled) {
  setenv("QUILLON_REWIND_DEPTH", "8", 1);
  setenv("QUILLON_REWIND_INTERVAL", "1", 1);
  init();
  fields(8);
  EXPECT_EQ(info().allocations, 8u);
  fields(100);
  EXPECT_EQ(info().allocations, 8u);
  EXPECT_EQ(info().count, 8);
  EXPECT_EQ(state_at(0), 108);
  // A fresh ring after a shutdown allocates again.
  snes_rewind_shutdown();
  init();
  EXPECT_EQ(info().count, 0);
}

// A 256 x 224 picture whose every pixel names its place, alpha 0.
std::vector<uint32_t> picture(uint32_t salt) {
  std::vector<uint32_t> p(256 * 224);
  for (uint32_t y = 0; y < 224; y++)
    for (uint32_t x = 0; x < 256; x++) p[y * 256 + x] = ((salt & 0xFF) << 16) | (y << 8) | x;
  return p;
}

TEST_F(Rewind, Thumbnails) {
  setenv("QUILLON_REWIND_INTERVAL", "1", 1);
  init();
  fields(1);
  EXPECT_EQ(snes_rewind_thumbnail(0), nullptr);  // none was made
  const std::vector<uint32_t> a = picture(1);
  snes_rewind_set_thumbnail(a.data(), 256, 224);
  fields(1);
  const uint32_t* t = snes_rewind_thumbnail(0);
  ASSERT_NE(t, nullptr);
  for (int y = 0; y < REWIND_THUMB_H; y++)
    for (int x = 0; x < REWIND_THUMB_W; x++)
      ASSERT_EQ(t[y * REWIND_THUMB_W + x], 0xFF000000u | a[(y * 2) * 256 + x * 2]) << x << "," << y;
  // Refused: no picture, an empty size, and anything while rewind mode is
  // on; the pending thumbnail stays what it was.
  const std::vector<uint32_t> b = picture(2);
  snes_rewind_set_thumbnail(nullptr, 256, 224);
  snes_rewind_set_thumbnail(b.data(), 0, 224);
  snes_rewind_set_thumbnail(b.data(), 256, 0);
  ASSERT_TRUE(snes_rewind_begin());
  snes_rewind_set_thumbnail(b.data(), 256, 224);
  snes_rewind_cancel();
  fields(1);
  t = snes_rewind_thumbnail(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t[0], 0xFF010000u);
  // Other sizes sample by row x height / 112 and column x width / 128.
  std::vector<uint32_t> wide(512 * 448);
  for (size_t i = 0; i < wide.size(); i++) wide[i] = (uint32_t)i;
  snes_rewind_set_thumbnail(wide.data(), 512, 448);
  fields(1);
  t = snes_rewind_thumbnail(0);
  EXPECT_EQ(t[5 * 128 + 7], 0xFF000000u | (uint32_t)(20 * 512 + 28));
}

// Due exactly on the calls that take a snapshot, and never in rewind mode.
TEST_F(Rewind, CaptureDueOnSnapshotFieldsOnly) {
  setenv("QUILLON_REWIND_INTERVAL", "3", 1);
  init();
  std::string due;
  for (int i = 0; i < 7; i++) {
    due += snes_rewind_capture_due() ? '1' : '0';
    fields(1);
  }
  EXPECT_EQ(due, "0010010");
  ASSERT_TRUE(snes_rewind_begin());
  EXPECT_FALSE(snes_rewind_capture_due());
  snes_rewind_cancel();
}

// The film strip over a ring of count snapshots (with interval 6), at a
// position; the older half was taken before the first thumbnail.
class FilmStrip : public Rewind {
 protected:
  static bool has_thumbnail(int count, int position) { return position < count - count / 2; }
  const uint32_t* strip(int count, int position) {
    init();
    for (int i = 0; i < count; i++) {
      if (i >= count / 2) {
        const std::vector<uint32_t> p = picture((uint32_t)(0x40 + i));
        snes_rewind_set_thumbnail(p.data(), 256, 224);
      }
      fields(6);
    }
    EXPECT_TRUE(snes_rewind_begin());
    for (int i = 0; i < position; i++) snes_rewind_step(-1);
    const uint32_t* px = nullptr;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(snes_rewind_draw_overlay(&px, &w, &h));
    EXPECT_EQ(w, REWIND_OVERLAY_W);
    EXPECT_EQ(h, REWIND_OVERLAY_H);
    return px;
  }
  static uint32_t at(const uint32_t* px, int x, int y) { return px[y * REWIND_OVERLAY_W + x]; }
  // The text drawn alone over the fill, compared over its box.
  static void expect_text(const uint32_t* px, int x, int y, const char* text, uint32_t colour, int scale) {
    std::vector<uint32_t> ref(REWIND_OVERLAY_W * REWIND_OVERLAY_H, 0);
    overlay_draw_text(ref.data(), REWIND_OVERLAY_W, REWIND_OVERLAY_H, x, y, text, colour, scale);
    int lit = 0;
    for (int yy = y; yy < y + 8 * scale; yy++)
      for (int xx = x; xx < x + 8 * scale * (int)strlen(text); xx++) {
        const uint32_t want = ref[yy * REWIND_OVERLAY_W + xx];
        if (want) {
          lit++;
          ASSERT_EQ(at(px, xx, yy), want) << text << " at " << xx << "," << yy;
        }
      }
    EXPECT_GT(lit, 0) << text;
  }
};

TEST_F(FilmStrip, TextBarAndFooter) {
  const uint32_t* px = strip(10, 5);
  EXPECT_EQ(at(px, 5, 120), 0xE0101014u);  // the fill
  expect_text(px, 12, 10, "REWIND", 0xFFFFD24Du, 2);
  expect_text(px, 500 - 16 * 5, 10, "-0.5S", 0xFFE2E5EBu, 2);
  // The bar: v = 5 x 488 / 9 = 271, so 217 of the 488 track pixels.
  EXPECT_EQ(at(px, 12, 31), 0xFFE0E0E0u);
  EXPECT_EQ(at(px, 12 + 216, 33), 0xFFE0E0E0u);
  EXPECT_EQ(at(px, 12 + 217, 30), 0xFF303030u);
  EXPECT_EQ(at(px, 499, 33), 0xFF303030u);
  EXPECT_EQ(at(px, 500, 31), 0xE0101014u);
  EXPECT_EQ(at(px, 12, 29), 0xE0101014u);
  // The footer with both discs and their words.
  EXPECT_EQ(at(px, 300, 170), 0xFF171B25u);
  EXPECT_EQ(at(px, 0, 132), 0xFF171B25u);
  EXPECT_EQ(at(px, 12, 154), 0xFF6BE06Bu);   // the A disc's rim
  EXPECT_EQ(at(px, 13, 154), 0xFF171B25u);   // its inside
  EXPECT_EQ(at(px, 120, 154), 0xFFFF6B6Bu);  // the B disc's rim
  expect_text(px, 17, 150, "A", 0xFF6BE06Bu, 1);
  expect_text(px, 125, 150, "B", 0xFFFF6B6Bu, 1);
  expect_text(px, 36, 150, "SELECT", 0xFFE2E5EBu, 1);
  expect_text(px, 144, 150, "BACK", 0xFFE2E5EBu, 1);
}

TEST_F(FilmStrip, SecondsBackAndTheBarAtBothEnds) {
  struct Case {
    int count, position;
    const char* text;
    int bar_width;
  } cases[] = {{60, 59, "-5.9S", 2}, {60, 0, "-0.0S", 488}, {2, 1, "-0.1S", 2}, {20, 10, "-1.0S", 488 - 256}};
  for (const Case& c : cases) {
    snes_rewind_shutdown();
    fake_machine_install();
    const uint32_t* px = strip(c.count, c.position);
    expect_text(px, 500 - 16 * (int)strlen(c.text), 10, c.text, 0xFFE2E5EBu, 2);
    EXPECT_EQ(at(px, 12 + c.bar_width - 1, 32), 0xFFE0E0E0u) << c.text;
    if (c.bar_width < 488) {
      EXPECT_EQ(at(px, 12 + c.bar_width, 32), 0xFF303030u) << c.text;
    }
  }
}

// Tile k (x offset 78 k) shows position first + 5 - k; thumbnails scaled
// from 128 x 112 to 72 x 63; a 2-pixel white frame at the position.
TEST_F(FilmStrip, Tiles) {
  const uint32_t* px = strip(10, 4);  // window 1..6
  for (int k = 0; k < 6; k++) {
    const int off = 78 * k, pos = 1 + 5 - k;
    const bool chosen = pos == 4;
    const uint32_t frame = chosen ? 0xFFFFFFFFu : 0xFF404048u;
    EXPECT_EQ(at(px, 11 + off, 41), frame) << k;
    EXPECT_EQ(at(px, 84 + off, 105), frame) << k;
    EXPECT_EQ(at(px, 84 + off, 41), frame) << k;
    EXPECT_EQ(at(px, 11 + off, 105), frame) << k;
    EXPECT_EQ(at(px, 12 + off, 42) == 0xFFFFFFFFu, chosen) << k;
    const uint32_t* thumb = snes_rewind_thumbnail(pos);
    for (int y = 2; y < 61; y += 7)
      for (int x = 2; x < 70; x += 5) {
        const uint32_t want = thumb ? (thumb[(y * 112 / 63) * 128 + x * 128 / 72] | 0xFF000000u) : 0xFF202028u;
        ASSERT_EQ(at(px, 12 + off + x, 42 + y), want) << k << " " << x << "," << y;
      }
    EXPECT_EQ(thumb != nullptr, has_thumbnail(10, pos)) << k;
  }
  EXPECT_EQ(at(px, 85, 60), 0xE0101014u);  // between tiles
  EXPECT_EQ(at(px, 50, 106), 0xE0101014u);
}

TEST_F(FilmStrip, WindowPlacementAndEmptyTiles) {
  struct Case {
    int count, position;
    int first;  // position shown by the rightmost tile
    int tiles;  // tiles drawn, from the right
  } cases[] = {{10, 0, 0, 6}, {10, 9, 4, 6}, {10, 8, 4, 6}, {10, 5, 2, 6}, {4, 0, 0, 4}, {4, 3, 0, 4}, {2, 1, 0, 2}};
  for (const Case& c : cases) {
    snes_rewind_shutdown();
    fake_machine_install();
    const uint32_t* px = strip(c.count, c.position);
    for (int k = 0; k < 6; k++) {
      const int off = 78 * k, pos = c.first + 5 - k;
      const bool drawn = pos < c.count;
      EXPECT_EQ(drawn, 5 - k < c.tiles) << c.count << "/" << c.position << " tile " << k;
      const uint32_t corner = at(px, 11 + off, 41);
      if (!drawn) {
        EXPECT_EQ(corner, 0xE0101014u) << c.count << "/" << c.position << " tile " << k;
        EXPECT_EQ(at(px, 40 + off, 70), 0xE0101014u);
      } else {
        EXPECT_EQ(corner, pos == c.position ? 0xFFFFFFFFu : 0xFF404048u)
            << c.count << "/" << c.position << " tile " << k;
      }
    }
  }
}

TEST_F(FilmStrip, TheWholeCanvas) {
  const uint32_t* px = strip(12, 7);
  // Position 7 of 12: "-0.7S", six tiles for positions 9 to 4 with the
  // frame on the third, thumbnails on the two newest.
  EXPECT_EQ(crc32_buffer(px, REWIND_OVERLAY_W * REWIND_OVERLAY_H * 4), 0xB359E9D0u);
  // Out of rewind mode there is no strip.
  snes_rewind_cancel();
  const uint32_t* none = px;
  int32_t w = 1, h = 1;
  EXPECT_FALSE(snes_rewind_draw_overlay(&none, &w, &h));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

}  // namespace
