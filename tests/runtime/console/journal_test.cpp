// The register-write journal on a standalone PPU made the machine's main one:
// recording by beam line, replay drawing, the full-buffer refusal and the
// "PJR2" chunk.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/journal.h"
#include "runtime/console/journal_render.h"
#include "tests/runtime/console/ppu/ppu_test_util.h"

namespace {

int32_t g_line;

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal_reset();
    PpuMachineHooks hooks;
    std::memset(&hooks, 0, sizeof hooks);
    hooks.main = scene.p;
    hooks.beam_line = [] { return g_line; };
    hooks.journal_record = journal_record;
    hooks.journal_beam_mode = journal_beam_mode;
    ppu_set_machine_hooks(&hooks);
    frame_driver_stale_field = 0;
    // Mode 1, BG1 of tile 1 whose colour index follows the column, so the
    // horizontal scroll shows.
    scene.w(0x05, 0x01);
    scene.w(0x07, 0x00);
    scene.w(0x0B, 0x01);
    scene.tile(0x1000, 1, 4, [](int x, int) { return (unsigned)(x + 1); });
    scene.fill_map(0, 0x0001, 32, 32);
    for (int i = 0; i < 16; i++) scene.colour(i, ppu_test::rgb(i * 2, 31 - i * 2, i));
    scene.w(0x2C, 0x01);
    scene.w(0x00, 0x0F);
  }
  void TearDown() override {
    journal_reset();
    ppu_set_machine_hooks(nullptr);
  }
  void clear_picture() { std::fill(scene.picture.begin(), scene.picture.end(), 0xDEADBEEFu); }

  // A whole chunk image of the journal as it stands.
  std::vector<uint8_t> save_chunk() {
    std::vector<uint8_t> buf(JOURNAL_CHUNK_SIZE);
    StateStream s;
    state_stream_memory(&s, buf.data(), buf.size(), true);
    EXPECT_TRUE(journal_save(&s));
    return buf;
  }

  ppu_test::Scene scene;
};

TEST_F(JournalTest, JournalLinesRunFromVblankInTimeOrder) {
  struct Case {
    int32_t beam;
    uint16_t journal;
  } cases[] = {{225, 0}, {261, 36}, {0, 37}, {100, 137}, {224, 261}};
  for (const Case& c : cases) EXPECT_EQ(journal_line_of(c.beam), c.journal) << c.beam;
}

TEST_F(JournalTest, FilterByMode) {
  struct Case {
    uint16_t address;
    bool beam, registers;
  } cases[] = {{0x2000, true, false}, {0xA138, true, false}, {0xA13B, true, false},
               {0x420C, true, true},  {0x2100, true, true},  {0x2133, true, true},
               {0x2104, true, false}, {0x2115, true, false}, {0x2119, true, false},
               {0x2121, true, false}, {0x2122, true, false}, {0x2134, false, false},
               {0xA13C, false, false}, {0x4200, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(journal_filter(c.address, 1), c.beam) << std::hex << c.address;
    EXPECT_EQ(journal_filter(c.address, 0), c.registers) << std::hex << c.address;
  }
}

TEST_F(JournalTest, SplitScrollReplayedEqualsDrawnAtOnce) {
  // Drawn at once: the scroll changes during line 99, so line 100 shows it.
  for (int line = 1; line <= 224; line++) {
    if (line == 100) scene.w16(0x0D, 3);
    ppu_draw_line(scene.p, line);
  }
  std::vector<uint32_t> at_once = scene.picture;
  ASSERT_NE(scene.px(0, 99), scene.px(0, 100));

  // Recorded: the same field, then drawn afterwards from the journal while
  // the PPU already holds the next field's scroll.
  scene.w16(0x0D, 0);
  g_line = 225;
  journal_arm_beam(scene.p);
  g_line = 99;
  scene.w16(0x0D, 3);
  g_line = 225;
  journal_swap();
  scene.w16(0x0D, 7);
  ASSERT_TRUE(journal_frame_ready());
  clear_picture();
  frame_driver_render();
  EXPECT_EQ(scene.picture, at_once);
  EXPECT_EQ(frame_driver_stale_field, 0);
  // The replay leaves the PPU as it found it.
  EXPECT_EQ(scene.p->r.hofs[0], 7);
  // Writes made by the replay are not journaled again.
  EXPECT_EQ(journal_recording_buffer()->count, 2u);
}

TEST_F(JournalTest, ReplayToLineZeroAppliesVblankAndLineZero) {
  g_line = 225;
  journal_arm_beam(scene.p);
  g_line = 230;
  scene.w(0x2C, 0x02);
  g_line = 0;
  scene.w(0x2D, 0x03);
  g_line = 1;
  scene.w(0x2C, 0x04);
  g_line = 225;
  journal_swap();
  journal_replay_begin(scene.p);
  journal_replay_to_line(scene.p, 0);
  EXPECT_EQ(scene.p->r.tm, 0x02);
  EXPECT_EQ(scene.p->r.ts, 0x03);
  journal_replay_to_line(scene.p, 1);
  EXPECT_EQ(scene.p->r.tm, 0x04);
  journal_replay_end(scene.p);
  EXPECT_EQ(scene.p->r.tm, 0x04);  // the live value of the next field
}

TEST_F(JournalTest, FullFieldIsNotReadyAndIsRefused) {
  g_line = 225;
  journal_arm_beam(scene.p);
  g_line = 10;
  for (uint32_t i = 0; i < JOURNAL_ENTRIES + 1; i++) journal_record(0x2100, 10, 0x0F);
  EXPECT_EQ(journal_recording_buffer()->count, JOURNAL_ENTRIES);
  EXPECT_EQ(journal_recording_buffer()->dropped, 1u);
  EXPECT_FALSE(journal_frame_ready());
  g_line = 225;
  journal_swap();
  EXPECT_FALSE(journal_frame_ready());
  clear_picture();
  testing::internal::CaptureStderr();
  frame_driver_render();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[snes] incomplete beam picture history; refusing a stale field\n");
  EXPECT_EQ(frame_driver_stale_field, 1);
  for (uint32_t px : scene.picture) ASSERT_EQ(px, 0xDEADBEEFu);
  // Nor can it be saved.
  std::vector<uint8_t> buf(JOURNAL_CHUNK_SIZE);
  StateStream s;
  state_stream_memory(&s, buf.data(), buf.size(), true);
  EXPECT_FALSE(journal_save(&s));
  EXPECT_EQ(s.position, 0u);
}

TEST_F(JournalTest, ChunkValidation) {
  g_line = 225;
  journal_arm_beam(scene.p);
  g_line = 10;
  scene.w(0x18, 0x55);  // a data-port write: beam mode only
  const std::vector<uint8_t> good = save_chunk();
  ASSERT_TRUE(journal_validate(good.data(), good.size()));
  EXPECT_EQ(std::memcmp(good.data(), "PJR2", 4), 0);

  const size_t buffer0 = 24;
  const size_t entries = buffer0 + offsetof(JournalBuffer, entries);
  const size_t count = buffer0 + offsetof(JournalBuffer, count);
  const size_t dropped = buffer0 + offsetof(JournalBuffer, dropped);
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"register mode with a data-port entry", 20, {0}},
      {"journal line 262", entries, {6, 1}},
      {"count past the buffer", count, {1, 0, 1, 0}},
      {"dropped entries in beam mode", dropped, {1}},
      {"tag", 0, {'P', 'J', 'R', '1'}},
      {"size field", 4, {0}},
      {"armed flag 2", 12, {2}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + c.offset, c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(journal_validate(bad.data(), bad.size())) << c.what;
  }
  EXPECT_FALSE(journal_validate(good.data(), good.size() - 1));
  EXPECT_FALSE(journal_validate(nullptr, good.size()));
}

TEST_F(JournalTest, SaveLoadRoundTripAndRefusals) {
  g_line = 225;
  journal_arm_beam(scene.p);
  g_line = 50;
  scene.w(0x2C, 0x11);
  const std::vector<uint8_t> chunk = save_chunk();

  // A refused load leaves the journal untouched.
  journal_reset();
  std::vector<uint8_t> bad = chunk;
  bad[0] = 'X';
  StateStream s;
  state_stream_memory(&s, bad.data(), bad.size(), false);
  EXPECT_FALSE(journal_load(&s));
  EXPECT_FALSE(journal_armed());

  std::vector<uint8_t> copy = chunk;
  state_stream_memory(&s, copy.data(), copy.size(), false);
  ASSERT_TRUE(journal_load(&s));
  EXPECT_TRUE(journal_beam_mode());
  ASSERT_EQ(journal_recording_buffer()->count, 1u);
  EXPECT_EQ(journal_recording_buffer()->entries[0].reg, 0x212C);
  EXPECT_EQ(journal_recording_buffer()->entries[0].line, journal_line_of(50));
  EXPECT_EQ(save_chunk(), chunk);

  // Saving during a replay writes nothing.
  journal_replay_begin(scene.p);
  std::vector<uint8_t> buf(JOURNAL_CHUNK_SIZE);
  state_stream_memory(&s, buf.data(), buf.size(), true);
  EXPECT_FALSE(journal_save(&s));
  EXPECT_EQ(s.position, 0u);
  journal_replay_end(scene.p);
}

// The chunk built in place in a memory stream's bytes (over whatever they
// held) is the one a file stream gets through the work area.
TEST_F(JournalTest, ChunkInPlaceEqualsTheChunkThroughAFile) {
  g_line = 225;
  journal_arm_beam(scene.p);
  for (int line = 10; line < 40; line++) {
    g_line = line;
    scene.w(0x0D, (uint8_t)line);
    scene.w(0x0D, 0);
  }
  std::vector<uint8_t> placed(JOURNAL_CHUNK_SIZE + 8, 0xA5);
  StateStream s;
  state_stream_memory(&s, placed.data(), placed.size(), true);
  s.position = 8;
  ASSERT_TRUE(journal_save(&s));
  EXPECT_EQ(s.position, (uint64_t)placed.size());

  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  StateStream file;
  state_stream_file(&file, f, true);
  ASSERT_TRUE(journal_save(&file));
  std::vector<uint8_t> through(JOURNAL_CHUNK_SIZE);
  rewind(f);
  ASSERT_EQ(fread(through.data(), 1, through.size(), f), through.size());
  fclose(f);
  EXPECT_TRUE(std::equal(through.begin(), through.end(), placed.begin() + 8));
  EXPECT_TRUE(std::all_of(placed.begin(), placed.begin() + 8, [](uint8_t b) { return b == 0xA5; }));
  ASSERT_GT(journal_recording_buffer()->count, 0u);

  // Over mostly zeros with a stray byte here and there (a slot that held a
  // longer journal before): every stray byte past the entries is cleared.
  std::vector<uint8_t> sparse(JOURNAL_CHUNK_SIZE, 0);
  for (size_t i = 37; i < sparse.size(); i += 61) sparse[i] = 0x01;
  state_stream_memory(&s, sparse.data(), sparse.size(), true);
  ASSERT_TRUE(journal_save(&s));
  EXPECT_TRUE(sparse == through);

  // Too little room: the stream fails as a transfer makes it.
  std::vector<uint8_t> small(JOURNAL_CHUNK_SIZE - 1);
  state_stream_memory(&s, small.data(), small.size(), true);
  EXPECT_FALSE(journal_save(&s));
  EXPECT_TRUE(s.failed);
}

TEST_F(JournalTest, StatusJson) {
  g_line = 225;
  journal_arm_beam(scene.p);
  g_line = 0;
  scene.w(0x2C, 0x11);
  g_line = 230;
  scene.w(0x00, 0x80);
  char out[512];
  int n = journal_status_json(out, sizeof out, "recording", journal_recording_buffer());
  EXPECT_EQ(std::string(out, (size_t)n),
            "\"recording\":{\"count\":2,\"dropped\":0,\"base\":{\"inidisp\":\"0x0F\","
            "\"tm\":\"0x01\",\"tmw\":\"0x00\",\"cgadsub\":\"0x00\",\"bg1h\":0,\"bg1v\":0},"
            "\"entries\":[{\"l\":0,\"r\":\"0x212C\",\"v\":\"0x11\"},"
            "{\"l\":230,\"r\":\"0x2100\",\"v\":\"0x80\"}]}");
  // A small buffer still closes the array and the object.
  n = journal_status_json(out, 200, "recording", journal_recording_buffer());
  EXPECT_LT(n, 200);
  EXPECT_EQ(std::string(out, (size_t)n).substr((size_t)n - 2), "]}");
}

}  // namespace

namespace {
// A recorder that is not the journal itself, so that ppu_write hands every
// replayed write to it one by one: the unit-by-unit reference.
void forward_record(uint16_t address, int32_t line, uint8_t value) {
  journal_record(address, line, value);
}
}  // namespace

TEST_F(JournalTest, ReplayedVramEqualsTheWritesOneByOne) {
  // Data-port writes of every kind, spread over lines, with the settings
  // and the address changing between them.
  struct Step {
    int32_t line;
    uint8_t vmain;
    uint16_t address;
    const char* ports;  // 'l' $2118, 'h' $2119
  } steps[] = {
      {230, 0x80, 0x1000, "lhlhlhlhlhlh"}, {240, 0x00, 0x2000, "hlhlhlhl"},
      {250, 0x80, 0x3000, "hhhhlll"},      {0, 0x81, 0x0100, "lhlhlh"},
      {5, 0x82, 0x0200, "hlhlh"},          {9, 0x84, 0x4000, "lhlhlhlhlhlhlhlh"},
      {20, 0x88, 0x4100, "lhlhlhlh"},      {40, 0x8C, 0x4200, "lhlhlhlhhl"},
      {100, 0x80, 0x7FFE, "lhlhlhlh"},     {223, 0x0C, 0x5000, "llhhlhlh"},
  };
  auto record_field = [&](PpuJournalRecordFn recorder) {
    journal_reset();
    PpuMachineHooks hooks;
    std::memset(&hooks, 0, sizeof hooks);
    hooks.main = scene.p;
    hooks.beam_line = [] { return g_line; };
    hooks.journal_record = recorder;
    hooks.journal_beam_mode = journal_beam_mode;
    ppu_set_machine_hooks(&hooks);
    std::memset(scene.p->vram, 0x5A, sizeof scene.p->vram);
    scene.w(0x15, 0x80);
    scene.vmadd(0x0000);
    g_line = 225;
    journal_arm_beam(scene.p);
    uint8_t v = 1;
    for (const Step& s : steps) {
      g_line = s.line;
      scene.w(0x15, s.vmain);
      scene.vmadd(s.address);
      for (const char* p = s.ports; *p; p++) scene.w(*p == 'l' ? 0x18 : 0x19, v += 37);
    }
    g_line = 225;
    journal_swap();
    // The next field's uploads, which the replay must not show.
    scene.vmadd(0x1000);
    for (int i = 0; i < 64; i++) scene.w(0x18, 0xEE);
  };
  // VRAM after replaying to each beam line, and after the end.
  auto replay = [&]() {
    std::vector<std::vector<uint16_t>> seen;
    const std::vector<uint16_t> live(scene.p->vram, scene.p->vram + 32768);
    journal_replay_begin(scene.p);
    for (int32_t line : {225, 240, 250, 255, 0, 5, 9, 20, 39, 40, 100, 224}) {
      journal_replay_to_line(scene.p, line);
      seen.emplace_back(scene.p->vram, scene.p->vram + 32768);
      seen.back().push_back(scene.p->vram_addr);
    }
    journal_replay_end(scene.p);
    EXPECT_TRUE(std::equal(live.begin(), live.end(), scene.p->vram));
    return seen;
  };
  record_field(journal_record);
  const std::vector<std::vector<uint16_t>> direct = replay();
  const uint32_t count = journal_completed_buffer()->count;
  record_field(forward_record);
  const std::vector<std::vector<uint16_t>> one_by_one = replay();
  EXPECT_EQ(journal_completed_buffer()->count, count);
  ASSERT_EQ(direct.size(), one_by_one.size());
  for (size_t i = 0; i < direct.size(); i++) EXPECT_TRUE(direct[i] == one_by_one[i]) << i;
  // The end of the replay is the field as it was written.
  EXPECT_NE(direct.back(), direct.front());
}
