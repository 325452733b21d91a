// Presentation through a fake output method: composing, blending, the last
// picture, hi-res pairs, oversized pictures, compose-only mode, frame dumps.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/video/frame_blender.h"
#include "host/diag/frame_dump.h"
#include "host/config/host_config.h"
#include "host/video/output_method.h"
#include "host/video/present.h"
#include "host/video/present_state.h"
#include "runtime/console/ppu/line_capture.h"
#include "tests/host/host_test_util.h"

namespace {

// The fake output: a buffer with a padded pitch, and counters.
struct FakeOutput {
  std::vector<uint32_t> buffer;
  int32_t width = 0, height = 0, pitch = 0;
  int acquires = 0, presents = 0;
  // Makes the next acquire hand out no buffer, as an output may do.
  bool refuse = false;
  // Rows as presented (copied at present time).
  std::vector<uint32_t> shown;
};
FakeOutput g_fake;

void fake_acquire(int32_t w, int32_t h, uint32_t** px, int32_t* pitch) {
  g_fake.acquires++;
  // The size is recorded even when the buffer is refused, so height alone does not prove that
  // there are rows to read.
  g_fake.width = w;
  g_fake.height = h;
  if (g_fake.refuse) {
    *px = nullptr;
    *pitch = 0;
    return;
  }
  // The 64 extra bytes are 16 pixels: a 256-wide row takes 272, and code that assumes pitch =
  // width * 4 puts its rows in the wrong place.
  g_fake.pitch = w * 4 + 64;
  // Refilled on each acquire, so a pixel nobody wrote shows up as 0xDEADBEEF and not as the
  // previous picture.
  g_fake.buffer.assign((size_t)(g_fake.pitch / 4) * h, 0xDEADBEEF);
  *px = g_fake.buffer.data();
  *pitch = g_fake.pitch;
}
void fake_present() {
  g_fake.presents++;
  g_fake.shown.clear();
  // Drops the padding, so shown can be compared directly with a tightly packed picture. The empty
  // check covers a refused acquire, which leaves a height but no pixels.
  for (int32_t y = 0; y < g_fake.height && !g_fake.buffer.empty(); y++)
    for (int32_t x = 0; x < g_fake.width; x++) g_fake.shown.push_back(g_fake.buffer[(size_t)y * (g_fake.pitch / 4) + x]);
}

// The field's picture the fake machine offers.
std::vector<uint32_t> g_ppu;
int32_t g_ppu_pitch = 0;
const uint32_t* fake_picture(int32_t* pitch) {
  *pitch = g_ppu_pitch;
  return g_ppu.data();
}
// Hi-res field state.
bool g_hires = false;
std::vector<uint32_t> g_second;
// Indexed by screen line, which is one more than the picture row.
uint8_t g_lines[240];
// False means the field is not hi-res. Both pictures are described with the same pitch, so
// g_second must be as large as g_ppu whenever this returns true.
bool fake_hires(HiresField* f) {
  if (!g_hires) return false;
  f->main_picture = g_ppu.data();
  f->second_picture = g_second.data();
  f->line_hires = g_lines;
  f->main_pitch = g_ppu_pitch;
  f->second_pitch = g_ppu_pitch;
  f->live_width = 256;
  return true;
}
uint32_t g_frames = 0;
uint32_t fake_frames() { return g_frames; }
// Interlace: -1 progressive, else the field's line set.
int g_interlace = -1;
int fake_interlace() { return g_interlace; }

// May move the pixel storage, so pointers taken from g_ppu earlier are not to be kept across a
// call.
void fill_ppu(uint32_t value, int32_t w = 256, int32_t h = 224) {
  g_ppu_pitch = w * 4;
  g_ppu.assign((size_t)w * h, value);
}

class PresentTest : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    config_defaults(&g_host_settings);
    g_host_settings.frame_blend = false;
    g_fake = FakeOutput{};
    // Cleared first, so the two entries set next are the only ones a presentation can rely on.
    g_output_ops = {};
    g_output_ops.acquire_buffer = fake_acquire;
    g_output_ops.present = fake_present;
    g_picture_geometry = {256, 224, 1, 1};
    g_hires = false;
    g_interlace = -1;
    g_host_field_counter = 1;
    // Filled by position: a function in the wrong slot either fails to compile or, if the
    // signatures match, answers a different question.
    const PresentSource source = {fake_picture, nullptr, fake_hires, fake_frames,
                                  nullptr,      fake_interlace, nullptr, nullptr};
    present_source_set(&source);
    fill_ppu(0x00123456);
  }
  // All of this is process-wide state, so whatever a test switched on is switched off here, or the
  // next test would inherit it.
  void TearDown() override {
    present_headless_set(false);
    present_shutdown();
    present_compose_only_set(false);
    present_source_set(nullptr);
    g_output_ops = {};
    framedump_stop();
    unsetenv("QUILLON_FRAMEDUMP_PIXELS");
    HostTempDir::TearDown();
  }
};

TEST_F(PresentTest, ComposesTheFieldIntoTheOutputAndKeepsTheLastPicture) {
  // The multiplier is odd, so no two indices give the same 32-bit value: a shifted row or column
  // cannot pass the comparison.
  for (size_t i = 0; i < g_ppu.size(); i++) g_ppu[i] = (uint32_t)i * 2654435761u;
  present_picture();
  EXPECT_EQ(g_fake.acquires, 1);
  EXPECT_EQ(g_fake.presents, 1);
  EXPECT_EQ(g_fake.width, 256);
  EXPECT_EQ(g_fake.height, 224);
  EXPECT_EQ(g_fake.shown, g_ppu);
  EXPECT_EQ(g_fake.buffer[256], 0xDEADBEEFu);  // the pitch padding is not written
  int32_t w, h;
  const uint32_t* last = present_last_picture(&w, &h);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 224);
  EXPECT_EQ(std::vector<uint32_t>(last, last + 256 * 224), g_ppu);
}

TEST_F(PresentTest, WithoutABufferTheOutputPresentsWhatItHad) {
  // The field is then neither composed nor kept, but present must still be called so that the
  // output can show its old picture again.
  g_fake.refuse = true;
  present_picture();
  EXPECT_EQ(g_fake.acquires, 1);
  EXPECT_EQ(g_fake.presents, 1);
  int32_t w, h;
  EXPECT_EQ(present_last_picture(&w, &h), nullptr);
}

TEST_F(PresentTest, BlendingAveragesWithThePreviousFieldAndRepeatsAgainstIt) {
  g_host_settings.frame_blend = true;
  frame_blend_apply();
  ASSERT_TRUE(frame_blend_active());
  struct Step {
    uint32_t field;
    uint32_t picture;
    uint32_t shown;
  };
  // Bytes are averaged rounding down: FF with 00 gives 7F. The repeat of field 2 gives (03 + FF) /
  // 2 = 81 in red; against field 2's first picture it would be 01. Field 3 meets 0x000000FF, not
  // the repeat, which would give 818181, nor the blended result.
  const Step steps[] = {
      {1, 0x00FF0000, 0x00FF0000},  // first picture: stored, not blended
      {2, 0x000000FF, 0x007F007F},
      {2, 0x00030303, 0x00810101},  // the same field again: against field 1 still
      {3, 0x00FFFFFF, 0x007F7FFF},  // field 2's own picture is the previous one
  };
  for (const Step& s : steps) {
    // A repeat is recognised by an unchanged field counter, so it is set before the picture is
    // presented.
    g_host_field_counter = s.field;
    fill_ppu(s.picture);
    present_picture();
    ASSERT_FALSE(g_fake.shown.empty());
    EXPECT_EQ(g_fake.shown[0], s.shown) << "field " << s.field << " picture " << std::hex << s.picture;
    EXPECT_EQ(g_fake.shown.back(), s.shown);
    int32_t w, h;
    EXPECT_EQ(present_last_picture(&w, &h)[100], s.shown);  // kept after blending
  }
}

// Headless, the field is composed straight into the kept picture; what is
// shown and kept is what the staged path gives, blended or not.
TEST_F(PresentTest, HeadlessShowsAndKeepsTheSameFieldsBlendedOrNot) {
  present_headless_set(true);
  for (size_t i = 0; i < g_ppu.size(); i++) g_ppu[i] = (uint32_t)i * 2654435761u;
  present_picture();
  EXPECT_EQ(g_fake.shown, g_ppu);
  EXPECT_EQ(g_fake.buffer[256], 0xDEADBEEFu);
  int32_t w, h;
  const uint32_t* last = present_last_picture(&w, &h);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 224);
  EXPECT_EQ(std::vector<uint32_t>(last, last + 256 * 224), g_ppu);

  g_host_settings.frame_blend = true;
  frame_blend_apply();
  ASSERT_TRUE(frame_blend_active());
  // Blending was off for field 1, so field 2 is the first stored and comes out unchanged. Field 3
  // and its repeat are both averaged with field 2.
  const uint32_t steps[][3] = {{2, 0x00FF0000, 0x00FF0000}, {3, 0x000000FF, 0x007F007F}, {3, 0x00030303, 0x00810101}};
  for (const auto& st : steps) {
    g_host_field_counter = st[0];
    fill_ppu(st[1]);
    present_picture();
    ASSERT_FALSE(g_fake.shown.empty());
    EXPECT_EQ(g_fake.shown[5], st[2]) << "field " << st[0];
    EXPECT_EQ(present_last_picture(&w, &h)[100], st[2]);
  }
  present_headless_set(false);
}

TEST_F(PresentTest, HiresFieldIsComposedAsPairs) {
  g_hires = true;
  // The high bits tell the two pictures apart and the low bits hold the index, which stays below
  // 0x10000 for 57344 pixels.
  for (size_t i = 0; i < g_ppu.size(); i++) g_ppu[i] = 0x00100000u | (uint32_t)i;
  g_second.assign(g_ppu.size(), 0);
  for (size_t i = 0; i < g_second.size(); i++) g_second[i] = 0x00200000u | (uint32_t)i;
  memset(g_lines, 0, sizeof g_lines);
  g_lines[6] = 1;  // row 5 was drawn on line 6
  present_picture();
  EXPECT_EQ(g_picture_geometry.hmul, 2);
  ASSERT_EQ(g_fake.width, 512);
  ASSERT_EQ(g_fake.height, 224);
  auto at = [](int x, int y) { return g_fake.shown[(size_t)y * 512 + x]; };
  for (int y : {4, 5, 6}) {
    for (int j : {0, 1, 255}) {
      const uint32_t main_px = g_ppu[(size_t)y * 256 + j];
      const uint32_t second_px = g_second[(size_t)y * 256 + j];
      // On a hi-res line the second picture gives the left pixel of each pair and the main one the
      // right; on other lines the main pixel is doubled. Row 5, j = 1 is index 0x501, so columns 2
      // and 3 show 0x00200501 and 0x00100501.
      EXPECT_EQ(at(2 * j, y), y == 5 ? second_px : main_px) << y << "," << j;
      EXPECT_EQ(at(2 * j + 1, y), main_px) << y << "," << j;
    }
  }
}

// Interlaced fields, hi-res or not: the picture has twice the rows, each
// field fills its own row set and keeps the other field's; the first field
// (and the first after a progressive one) fills both.
TEST_F(PresentTest, InterlacedFieldsAreWovenIntoTwiceTheRows) {
  // The single-width round ends on an interlaced field, yet the hi-res round's first field must
  // fill both row sets: rows kept at another width cannot be woven in.
  for (bool hires : {false, true}) {
    SCOPED_TRACE(hires ? "hi-res" : "single width");
    g_hires = hires;
    memset(g_lines, 1, sizeof g_lines);
    const int32_t w = hires ? 512 : 256;
    struct Step {
      int field;            // -1 progressive
      uint32_t picture;     // the field's colour
      uint32_t even, odd;   // rows 2i and 2i + 1 shown
      int32_t height;
    } steps[] = {
        {1, 0x00000011, 0x00000011, 0x00000011, 448},  // first field: both row sets
        {0, 0x00000022, 0x00000011, 0x00000022, 448},
        {1, 0x00000033, 0x00000033, 0x00000022, 448},
        {-1, 0x00000044, 0x00000044, 0x00000044, 224},  // progressive
        {0, 0x00000055, 0x00000055, 0x00000055, 448},  // starts afresh
    };
    for (const Step& st : steps) {
      g_interlace = st.field;
      fill_ppu(st.picture);
      // Both pictures get the field's colour, so in hi-res the two pixels of a pair agree and one
      // value per row is enough.
      g_second.assign(g_ppu.size(), st.picture);
      present_picture();
      ASSERT_EQ(g_fake.width, w);
      ASSERT_EQ(g_fake.height, st.height);
      EXPECT_EQ(g_picture_geometry.vmul, st.height / 224);
      // Rows are checked in twos: 448 rows make 224 pairs, 224 rows make 112.
      const int32_t pairs = st.height == 448 ? 224 : 112;
      for (int32_t i = 0; i < pairs; i += 37) {
        const uint32_t* row0 = &g_fake.shown[(size_t)(2 * i) * w];
        const uint32_t* row1 = row0 + w;
        EXPECT_EQ(row0[0], st.even) << "pair " << i;
        EXPECT_EQ(row0[w - 1], st.even) << "pair " << i;
        EXPECT_EQ(row1[w - 1], st.odd) << "pair " << i;
      }
    }
    int32_t lw, lh;
    present_last_picture(&lw, &lh);
    EXPECT_EQ(lw, w);
    EXPECT_EQ(lh, 448);
  }
  // The hi-res round alone composes five pictures. The test does not reset the counter, so only a
  // lower bound can be checked.
  EXPECT_GE(present_hires_compositions(), 5u);
}

TEST_F(PresentTest, OversizedPictureGoesStraightToTheOutput) {
  g_host_settings.frame_blend = true;
  frame_blend_apply();
  fill_ppu(0x00ABCDEF);
  present_picture();  // a normal field first, kept as the last picture
  g_picture_geometry = {2100, 480, 1, 1};
  fill_ppu(0x00000011, 2100, 480);
  g_host_field_counter = 2;
  present_picture();
  ASSERT_EQ(g_fake.width, 2100);
  // Averaging with the stored 0x00ABCDEF would have put 0x55 in the red byte.
  EXPECT_EQ(g_fake.shown[0], 0x00000011u);  // not blended
  EXPECT_EQ(g_fake.shown.back(), 0x00000011u);
  int32_t w, h;
  const uint32_t* last = present_last_picture(&w, &h);
  // The picture that was too large leaves the kept one as it was, size included.
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 224);
  EXPECT_EQ(last[0], 0x00ABCDEFu);
}

TEST_F(PresentTest, ComposeOnlyModeNeitherAcquiresNorPresents) {
  present_compose_only_set(true);
  present_picture();
  EXPECT_EQ(g_fake.acquires, 0);
  EXPECT_EQ(g_fake.presents, 0);
  int32_t w, h;
  const uint32_t* pic = present_compose_only_picture(&w, &h);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 224);
  // The last pixel, so the picture must have been composed to its end without an output buffer.
  EXPECT_EQ(pic[256 * 224 - 1], 0x00123456u);
  g_picture_geometry = {2100, 480, 1, 1};
  fill_ppu(0, 2100, 480);
  present_picture();  // too large for compose-only: nothing at all
  EXPECT_EQ(g_fake.presents, 0);
}

TEST_F(PresentTest, FrameDumpUsesTheRuntimeFrameCounterMinusOne) {
  setenv("QUILLON_FRAMEDUMP_PIXELS", "1", 1);
  // Swallows whatever framedump_start prints, to keep it out of the test log.
  testing::internal::CaptureStdout();
  framedump_start(path("dump").c_str());
  testing::internal::GetCapturedStdout();
  // A counter of 1 gives file 000000 and 8 gives 000007; 000008 must not appear.
  for (uint32_t frames : {0u, 1u, 8u}) {
    g_frames = frames;
    present_picture();
  }
  EXPECT_TRUE(exists(path("dump/frame_000000.bmp")));
  EXPECT_TRUE(exists(path("dump/frame_000007.bmp")));
  EXPECT_FALSE(exists(path("dump/frame_000008.bmp")));
  // 256 * 224 * 4 = 229376 bytes of pixels plus the 54 bytes of the two BMP headers.
  EXPECT_EQ(read(path("dump/frame_000007.bmp")).size(), 229430u);
}

TEST(FrameBlender, AveragesBytesRoundingDownAndRestartsOnASizeChange) {
  struct Case {
    uint32_t a, b, avg;
  };
  // Each byte is averaged by itself, the top one included. In the third row FF + 01 = 0x100 halves
  // to 80, and its carry must not reach the byte next to it.
  const Case cases[] = {
      {0xFFFFFFFF, 0x00000000, 0x7F7F7F7F},
      {0x01010101, 0x02020202, 0x01010101},
      {0x80FF0103, 0x80010101, 0x80800102},
      {0x12345678, 0x12345678, 0x12345678},
  };
  for (const Case& c : cases) EXPECT_EQ(frame_blend_pixel(c.a, c.b), c.avg) << std::hex << c.a << " " << c.b;

  FrameBlender* b = frame_blender_create();
  ASSERT_NE(b, nullptr);
  std::vector<uint32_t> p(4, 0x00000000);
  ASSERT_TRUE(frame_blender_blend_new(b, p.data(), 2, 2, 8));
  p.assign(4, 0x00FEFEFE);
  ASSERT_TRUE(frame_blender_blend_new(b, p.data(), 2, 2, 8));
  EXPECT_EQ(p[3], 0x007F7F7Fu);
  // The blend works in place and has overwritten p, so it is filled again.
  p.assign(4, 0x00FEFEFE);
  // 4 x 1 has as many pixels as 2 x 2, so comparing the pixel count alone would miss this change.
  ASSERT_TRUE(frame_blender_blend_new(b, p.data(), 4, 1, 16));  // new size: stored as it is
  EXPECT_EQ(p[0], 0x00FEFEFEu);
  frame_blender_reset(b);
  p.assign(4, 0);
  ASSERT_TRUE(frame_blender_blend_new(b, p.data(), 4, 1, 16));  // after a reset likewise
  EXPECT_EQ(p[0], 0u);
  frame_blender_destroy(b);
}

}  // namespace

namespace {

// The HD layer's hand-over and the HUD drawn into it.
struct HdHandOver {
  int calls = 0;
  LineHistory* history = nullptr;
  uint64_t stride = 0;
  std::vector<uint32_t> layer;
} g_hd;
// Copies the layer during the call, so the test never reads the caller's memory later. Taking 256
// * 224 pixels in one run is right only for a stride of 256 * 4, which the test checks.
void fake_hd_inputs(LineHistory* history, uint32_t* layer, uint64_t stride) {
  g_hd.calls++;
  g_hd.history = history;
  g_hd.stride = stride;
  g_hd.layer.assign(layer, layer + 256 * 224);
}
LineHistory* g_capture = nullptr;
const LineHistory* fake_line_history() { return g_capture; }
// A HUD of one premultiplied 4 x 2 box at (8, 10).
void fake_hud(uint32_t* picture, int32_t pitch, int32_t, int32_t, int32_t, int32_t) {
  for (int y = 10; y < 12; y++)
    for (int x = 8; x < 12; x++) picture[(size_t)y * (pitch / 4) + x] = 0xFFABCDEFu;
}
// The colour differs from fake_hud's, so a pixel tells which of the two hooks drew it.
// Premultiplied means that no channel exceeds the alpha: 55, 44 and 33 are all below 80.
void fake_hud_layer(uint32_t* layer, int32_t pitch, int32_t, int32_t, int32_t, int32_t) {
  for (int y = 10; y < 12; y++)
    for (int x = 8; x < 12; x++) layer[(size_t)y * (pitch / 4) + x] = 0x80554433u;
}
// Does nothing; for the test it only matters that the descriptor's pointer is not null.
void no_snapshot(HdSnapshotRequest*) {}

// The caller owns the result and releases it with history_free. With finish false the lines are
// stored but history_fit_affine is not run, which is what makes a history count as unfinished.
LineHistory* finished_history(uint32_t width, uint32_t lines, bool finish = true) {
  LineHistory* h = history_create(width, lines);
  HistoryLine l;
  memset(&l, 0, sizeof l);
  l.kind = HISTORY_DRAWN;
  for (uint32_t x = 0; x < width; x++) l.colour[x] = 0x00FF00FFu;  // never copied into the layer
  for (uint32_t k = 0; k < lines; k++) history_store_line(h, k, &l);
  if (finish) history_fit_affine(h);
  return h;
}

}  // namespace

// The layer is prepared cleared for m = 1, Mode7Enabled, no blending and a
// history drawn at the picture's size; the HUD goes into it premultiplied
// and it is handed over with width x 4, once.
TEST_F(PresentTest, HdLayerPreparedClearedWithTheHudAndHandedOver) {
  LineHistory* matching = finished_history(256, 224);
  LineHistory* smaller = finished_history(256, 200);
  LineHistory* unfinished = finished_history(256, 224, false);
  GameDescriptor titled = {};
  titled.hd_snapshot_source = no_snapshot;
  // Each refused row differs from the first in one condition, so a failure names the check that
  // broke. The last row has no history either, but is handed over because the title has a snapshot
  // source.
  struct Case {
    const char* name;
    LineHistory* history;
    bool mode7, blend, hires;
    const GameDescriptor* title;
    bool handed;
  } cases[] = {
      {"matching history", matching, true, false, false, nullptr, true},
      {"Mode7Enabled off", matching, false, false, false, nullptr, false},
      {"blending", matching, true, true, false, nullptr, false},
      {"hi-res pair", matching, true, false, true, nullptr, false},
      {"another size", smaller, true, false, false, nullptr, false},
      {"unfinished", unfinished, true, false, false, nullptr, false},
      {"no history", nullptr, true, false, false, nullptr, false},
      {"no history, the title draws HD itself", nullptr, true, false, false, &titled, true},
  };
  present_hd_inputs_hook_set(fake_hd_inputs);
  overlays_hook_set(fake_hud);
  overlays_layer_hook_set(fake_hud_layer);
  for (const Case& c : cases) {
    g_hd = HdHandOver{};
    // Set before present_picture, which gets the history through fake_line_history.
    g_capture = c.history;
    PresentSource source = {fake_picture, nullptr, fake_hires, fake_frames, nullptr, fake_interlace,
                            fake_line_history, nullptr};
    present_source_set(&source);
    host_descriptor_install(c.title);
    g_host_settings.mode7_enabled = c.mode7;
    g_host_settings.frame_blend = c.blend;
    frame_blend_apply();
    g_hires = c.hires;
    // Sized in every case, because the hi-res row hands out its pointer with the main picture's
    // pitch.
    g_second.assign(256 * 224, 0);
    memset(g_lines, 0, sizeof g_lines);
    present_picture();
    ASSERT_EQ(g_hd.calls, c.handed ? 1 : 0) << c.name;
    if (!c.handed) continue;
    EXPECT_EQ(g_hd.history, c.history) << c.name;
    EXPECT_EQ(g_hd.stride, 256u * 4) << c.name;
    for (int y = 0; y < 224; y++)
      for (int x = 0; x < 256; x++) {
        const bool box = y >= 10 && y < 12 && x >= 8 && x < 12;
        // Outside the eight box pixels the layer must be zero; the history's 0x00FF00FF there
        // would mean that its colours had been copied in.
        ASSERT_EQ(g_hd.layer[(size_t)y * 256 + x], box ? 0x80554433u : 0u) << c.name << " " << x << "," << y;
      }
    // The picture itself has the HUD as drawn on it.
    EXPECT_EQ(g_fake.shown[(size_t)10 * 256 + 8], 0xFFABCDEFu) << c.name;
    // The kept picture has none of it: in-between pictures draw it again.
    int32_t lw, lh;
    EXPECT_EQ(present_last_picture(&lw, &lh)[(size_t)10 * 256 + 8], g_ppu[(size_t)10 * 256 + 8]) << c.name;
    // Not handed over again by a later overlay drawing.
    overlays_draw(g_fake.buffer.data(), g_fake.pitch, 256, 224, 2);
    EXPECT_EQ(g_hd.calls, 1) << c.name;
  }
  // The fixture's TearDown does not undo the descriptor or these hooks, so the test does it
  // itself.
  host_descriptor_install(nullptr);
  present_hd_inputs_hook_set(nullptr);
  overlays_hook_set(nullptr);
  overlays_layer_hook_set(nullptr);
  // Cleared before the histories are freed, so that fake_line_history cannot return a dangling
  // pointer.
  g_capture = nullptr;
  history_free(matching);
  history_free(smaller);
  history_free(unfinished);
}
