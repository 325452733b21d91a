// Save states of a machine running the e2e_tone image through run_frame
// with the test GameOps (the frame driver's state slots): a state written
// after N fields gives back the same M fields (pictures, work RAM, pulled
// audio, the whole machine), lives in the "beam-frame-state-v1" container,
// and a damaged driver record, runtime record or journal chunk is refused
// with the running machine left byte-identical.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>

#include "runtime/audio/out/pcm_voice.h"
#include "runtime/checksum/checksum.h"
#include "runtime/console/journal.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/cart.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/savestate/state_identity.h"
#include "runtime/console/snes.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "tests/runtime/console/audio_e2e_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t get32(const uint8_t* b) { return (uint32_t)b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24; }
void put32(uint8_t* b, uint32_t v) {
  for (int i = 0; i < 4; i++) b[i] = (uint8_t)(v >> (8 * i));
}

Bytes serialize() {
  Bytes b(savestate_serialize(nullptr, 0));
  EXPECT_FALSE(b.empty());
  EXPECT_EQ(savestate_serialize(b.data(), b.size()), b.size());
  return b;
}

Bytes body_of(const Bytes& state) {
  const uint8_t* payload = nullptr;
  uint64_t length = 0;
  EXPECT_EQ(guard_unwrap(state.data(), state.size(), SAVESTATE_TAG, &payload, &length), 1);
  return payload ? Bytes(payload, payload + length) : Bytes();
}

Bytes seal(const Bytes& body) {
  Bytes c(body.size() + GUARD_OVERHEAD);
  std::memcpy(c.data() + GUARD_HEADER_SIZE, body.data(), body.size());
  EXPECT_EQ(guard_wrap(c.data(), c.size(), body.size(), SAVESTATE_TAG), c.size());
  return c;
}

Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// What one field leaves to compare.
struct Field {
  uint32_t picture;
  uint32_t wram;
  std::vector<int16_t> audio;
  bool operator==(const Field& o) const { return picture == o.picture && wram == o.wram && audio == o.audio; }
};

std::vector<Field> run_fields(int m) {
  std::vector<Field> r;
  for (int i = 0; i < m; ++i) {
    Field f;
    e2e::field(&f.audio);
    fd::render();
    f.picture = fd::picture_crc();
    f.wram = crc32_buffer(g_ram, WRAM_SIZE);
    r.push_back(std::move(f));
  }
  return r;
}

// The host-side output's reset, as a state load does it: the resampler
// starts over with a 64-frame fade-out of the last frame it put out, which
// is the host's, not the machine's, so those frames are left out.
void drop_reset_fade(std::vector<Field>& fields) {
  fields[0].audio.erase(fields[0].audio.begin(), fields[0].audio.begin() + 2 * AUDIO_RAMP_FRAMES);
}

class SaveStateE2eTest : public ::testing::TestWithParam<std::tuple<e2e::ClockMode, int>> {
 protected:
  void TearDown() override {
    e2e::stop();
    if (!path_.empty()) unlink(path_.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  std::string temp_path() {
    char dir[] = "/tmp/quillon_ss_e2e_XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/state.sav";
    return path_;
  }
  std::string dir_, path_;
};

TEST_P(SaveStateE2eTest, LoadedStateReplaysTheSameFields) {
  const e2e::ClockMode mode = std::get<0>(GetParam());
  const int n = std::get<1>(GetParam());
  constexpr int kM = 12;
  ASSERT_TRUE(e2e::start(mode));
  for (int i = 0; i < n; ++i) e2e::field(nullptr);
  // N = 1 saves with the upload under way, N = 24 with the tone playing.
  EXPECT_EQ(e2e::uploaded(), n > 2);

  const std::string path = temp_path();
  ASSERT_TRUE(savestate_save_file(path.c_str()));
  const Bytes file = read_file(path);
  // The image's identity block, then the container.
  ASSERT_GT(file.size(), STATE_IDENTITY_SIZE);
  EXPECT_EQ(std::memcmp(file.data(), "QSIM", 4), 0);
  EXPECT_EQ(std::memcmp(file.data() + 8, g_snes->cart->imageSha256, 32), 0);
  const uint8_t* container = file.data() + STATE_IDENTITY_SIZE;
  const uint64_t container_size = file.size() - STATE_IDENTITY_SIZE;
  const uint8_t* payload = nullptr;
  uint64_t length = 0;
  ASSERT_EQ(guard_unwrap(container, container_size, "beam-frame-state-v1", &payload, &length), 1);
  EXPECT_EQ(length + GUARD_OVERHEAD, container_size);
  EXPECT_EQ(std::memcmp(payload, "SLTR", 4), 0);
  EXPECT_EQ(guard_unwrap(container, container_size, "beam-frame-state-v2", &payload, &length), 0);

  uint64_t touch[2], paced[4];
  apu_touch_state_get(&touch[0], &touch[1]);
  apu_paced_state_get(paced);
  uint32_t resume = 0;
  frame_driver_state_get(&resume, nullptr);
  ASSERT_NE(resume, 0u);

  audio_resample_reset();
  pcm_voice_reset_all();
  std::vector<Field> first = run_fields(kM);
  const Bytes machine_after_first = serialize();
  // Values the state must put back, moved away on purpose.
  apu_touch_state_set(touch[0] + 12345, touch[1] + 67890);

  ASSERT_TRUE(savestate_load_file(path.c_str()));
  EXPECT_EQ(runtime_frame_number(), n);
  uint64_t touch_after[2], paced_after[4];
  apu_touch_state_get(&touch_after[0], &touch_after[1]);
  apu_paced_state_get(paced_after);
  EXPECT_EQ(touch_after[0], touch[0]);
  EXPECT_EQ(touch_after[1], touch[1]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(paced_after[i], paced[i]) << "paced value " << i;

  std::vector<Field> second = run_fields(kM);
  drop_reset_fade(first);
  drop_reset_fade(second);
  for (int i = 0; i < kM; ++i) {
    EXPECT_EQ(second[i].picture, first[i].picture) << "field " << n + i + 1;
    EXPECT_EQ(second[i].wram, first[i].wram) << "field " << n + i + 1;
    EXPECT_TRUE(second[i].audio == first[i].audio) << "audio of field " << n + i + 1;
  }
  // The pictures move and the tone plays in the compared span.
  EXPECT_NE(first[0].picture, first[kM - 1].picture);
  if (n > 2) {
    const std::vector<int16_t>& last = first[kM - 1].audio;
    EXPECT_NE(*std::max_element(last.begin(), last.end()), 0);
  }
  EXPECT_TRUE(serialize() == machine_after_first) << "the machines differ after the replayed fields";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SaveStateE2eTest, ::testing::Combine(::testing::ValuesIn(e2e::kClockModes), ::testing::Values(1, 24)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "After" + std::to_string(std::get<1>(info.param));
    });

class SaveStateE2eRefusalTest : public ::testing::Test {
 protected:
  void TearDown() override { e2e::stop(); }
};

TEST_F(SaveStateE2eRefusalTest, DamagedRecordsAreRefusedWithTheMachineUnchanged) {
  ASSERT_TRUE(e2e::start(e2e::kClockModes[1]));
  for (int i = 0; i < 6; ++i) e2e::field(nullptr);
  const Bytes body = body_of(serialize());
  ASSERT_FALSE(body.empty());
  for (int i = 0; i < 2; ++i) e2e::field(nullptr);
  const Bytes running = serialize();

  // Body: 8-byte header, core, the driver's BFS1 record, the runtime block
  // (length, then the RBRS record), the PJR2 journal chunk.
  const size_t bfs = 8 + savestate_core_size(nullptr);
  const size_t rbrs = bfs + BEAM_FRAME_STATE_SIZE + 4;
  const size_t pjr = bfs + BEAM_FRAME_STATE_SIZE + rbrs_block_size();
  ASSERT_EQ(body.size(), pjr + journal_state_size());
  ASSERT_EQ(get32(&body[bfs]), BEAM_FRAME_STATE_MAGIC);
  ASSERT_EQ(std::memcmp(&body[rbrs], "RBRS", 4), 0);
  ASSERT_EQ(std::memcmp(&body[pjr], "PJR2", 4), 0);
  // The journal buffer of the completed field, and its first entry.
  const size_t header = JOURNAL_CHUNK_SIZE - 2 * sizeof(JournalBuffer);
  ASSERT_EQ(get32(&body[pjr + 12]), 1u) << "journal armed";
  const uint32_t completed = get32(&body[pjr + 8]) ^ 1u;
  const size_t buffer = pjr + header + completed * sizeof(JournalBuffer);
  const size_t count = buffer + offsetof(JournalBuffer, count);
  const size_t entry = buffer + offsetof(JournalBuffer, entries);
  ASSERT_GT(get32(&body[count]), 0u);
  auto put16 = [](Bytes& b, size_t at, uint16_t v) {
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
  };

  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  } cases[] = {
      {"BFS1 magic", [&](Bytes& b) { b[bfs] ^= 0x01; }},
      {"BFS1 resume in the I/O window", [&](Bytes& b) { put32(&b[bfs + 8], 0x002100); }},
      {"BFS1 resume in the vectors", [&](Bytes& b) { put32(&b[bfs + 8], 0x00FFEA); }},
      {"BFS1 waiting 2", [&](Bytes& b) { put32(&b[bfs + 12], 2); }},
      {"RBRS anchored flag 2", [&](Bytes& b) { b[rbrs + RBRS_OFF_ANCHORED] = 2; }},
      {"RBRS magic", [&](Bytes& b) { b[rbrs] ^= 0xFF; }},
      {"PJR2 magic", [&](Bytes& b) { b[pjr + 3] = '3'; }},
      {"PJR2 entry at line 262", [&](Bytes& b) { put16(b, entry, 262); }},
      {"PJR2 entry of a register it never journals", [&](Bytes& b) { put16(b, entry + 2, 0x2140); }},
      {"PJR2 count above its entries", [&](Bytes& b) { put32(&b[count], JOURNAL_ENTRIES + 1); }},
      {"PJR2 dropped entries in beam mode", [&](Bytes& b) { put32(&b[count + 4], 1); }},
      {"one byte short", [&](Bytes& b) { b.pop_back(); }},
      {"one byte more", [&](Bytes& b) { b.push_back(0); }},
  };
  for (const Case& c : cases) {
    Bytes b = body;
    c.spoil(b);
    const Bytes sealed = seal(b);
    EXPECT_FALSE(savestate_restore(sealed.data(), sealed.size())) << c.what;
    EXPECT_TRUE(serialize() == running) << c.what << ": the machine changed";
  }

  // The last journal line is fine: the same state with the entry at line
  // 261 loads, so the refusal above was the line's.
  Bytes b = body;
  put16(b, entry, 261);
  const Bytes sealed = seal(b);
  EXPECT_TRUE(savestate_restore(sealed.data(), sealed.size()));
  EXPECT_FALSE(serialize() == running);
}

}  // namespace
