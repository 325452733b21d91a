// The frame driver's save-state slots: the BFS1 record's validity, the
// validation of a whole state body, and round trips through the save-state
// code with the driver's GameOps attached.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "runtime/console/journal.h"
#include "runtime/console/journal_render.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "tests/runtime/exec/frame_driver/frame_driver_game_ops.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

// Resume addresses in the I/O window ($2000-$5FFF) are refused in banks $00 and $80 but accepted
// in $40 and $7E, where that range is plain memory. The vector area from $FFE0 is refused in banks
// $00 and $80, yet $01FFEA passes. The cases also refuse an address wider than 24 bits and a
// waiting value of 2.
TEST(BeamFrameStateTest, ValidityTable) {
  struct Case {
    uint32_t resume;
    uint32_t waiting;
    bool valid;
  } cases[] = {
      {0x000000, 0, true},   {0x008000, 1, true},  {0x00FFEA, 0, false}, {0x80FFF0, 0, false},
      {0x00FFE0, 0, false},  {0x00FFFF, 0, false}, {0x00FFDF, 0, true},  {0x00F000, 0, true},
      {0x002100, 0, false},  {0x005FFF, 0, false}, {0x006000, 0, true},  {0x001F00, 0, true},
      {0x7E2100, 0, true},   {0x7FFFEA, 0, true},  {0xC0FFEA, 0, true},  {0x40FFF0, 0, true},
      {0x402100, 0, true},   {0x802100, 0, false}, {0x801F00, 0, true},  {0x01FFEA, 0, true},
      {0x008000, 2, false},  {0x1000000, 0, false},
  };
  for (const Case& c : cases) {
    BeamFrameState r{BEAM_FRAME_STATE_MAGIC, BEAM_FRAME_STATE_SIZE, c.resume, c.waiting};
    EXPECT_EQ(frame_driver_record_valid(&r), c.valid) << std::hex << c.resume << " waiting " << c.waiting;
  }
  BeamFrameState bad_magic{0x30534642u, BEAM_FRAME_STATE_SIZE, 0x8000, 0};
  // The record is four 32-bit words, 16 bytes, so a size of 20 must fail even though the other
  // fields are good.
  BeamFrameState bad_size{BEAM_FRAME_STATE_MAGIC, 20, 0x8000, 0};
  EXPECT_FALSE(frame_driver_record_valid(&bad_magic));
  EXPECT_FALSE(frame_driver_record_valid(&bad_size));
  EXPECT_FALSE(frame_driver_record_valid(nullptr));
}

uint32_t get32(const uint8_t* b) { return (uint32_t)b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24; }
// Little-endian like get32: 0x00FFEA is stored as EA FF 00 00.
void put32(uint8_t* b, uint32_t v) {
  for (int i = 0; i < 4; i++) b[i] = (uint8_t)(v >> (8 * i));
}

class FrameStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Switches set in the caller's environment would change the driver's path, so they are cleared
    // before a test boots.
    for (const char* v : {"QUILLON_BEAM_EXACT", "QUILLON_RESET_CLOCK", "QUILLON_IRQ_AS_SLICE",
                          "QUILLON_APU_MASTER_CLOCK", "QUILLON_SHORT_LINE", "QUILLON_REFRESH_AT_BEAM"})
      fd::set_env(v, nullptr);
    untagged = *test_game_ops();
    untagged.state_tag = nullptr;  // the body alone, without the guarded container
  }
  void TearDown() override { fd::stop(); }
  void boot(const GameOps* ops, int fields) {
    ASSERT_TRUE(fd::start(fd::image("fd_split"), ops));
    for (int i = 0; i < fields; i++) fd::field();
  }
  std::vector<uint8_t> save() {
    // With a null buffer savestate_serialize only reports the size; the second call must then fill
    // exactly that many bytes.
    std::vector<uint8_t> buf(savestate_serialize(nullptr, 0));
    EXPECT_FALSE(buf.empty());
    EXPECT_EQ(savestate_serialize(buf.data(), buf.size()), buf.size());
    return buf;
  }
  // Offset of the BFS1 record in a body: the 8-byte header, then the core.
  static uint64_t record_offset() { return savestate_core_size(nullptr) + 8; }
  // start keeps the pointer it is given, so this copy has to live as long as the machine; TearDown
  // stops the machine before the fixture goes away.
  GameOps untagged{};
};

TEST_F(FrameStateTest, BodyValidatesAndEachCorruptionIsRefused) {
  boot(&untagged, 3);
  const std::vector<uint8_t> body = save();
  const uint64_t k = record_offset();
  // The body is an 8-byte header, the core, the 16-byte driver record, the runtime block and the
  // journal. The corruption offsets below depend on this order.
  ASSERT_EQ(body.size(), k + BEAM_FRAME_STATE_SIZE + rbrs_block_size() + journal_state_size());
  ASSERT_EQ(get32(&body[k]), BEAM_FRAME_STATE_MAGIC);
  EXPECT_TRUE(frame_driver_state_validate(body.data(), body.size(), SAVESTATE_VERSION));

  // Offsets from k: 0 magic, 4 size, 8 resume, 12 waiting, 16 the runtime block's length, 20 its
  // magic. The journal starts at k + 16 + rbrs_block_size().
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  } cases[] = {
      {"resume in the vectors", [&](auto& b) { put32(&b[k + 8], 0x00FFEA); }},
      {"resume in the I/O window", [&](auto& b) { put32(&b[k + 8], 0x002100); }},
      {"waiting 2", [&](auto& b) { put32(&b[k + 12], 2); }},
      {"record magic", [&](auto& b) { b[k] ^= 1; }},
      {"record size", [&](auto& b) { put32(&b[k + 4], 17); }},
      {"body version", [&](auto& b) { put32(&b[4], SAVESTATE_VERSION + 1); }},
      {"one byte more", [&](auto& b) { b.push_back(0); }},
      {"one byte less", [&](auto& b) { b.pop_back(); }},
      {"runtime record length", [&](auto& b) { put32(&b[k + 16], 4); }},
      {"runtime record magic", [&](auto& b) { b[k + 20] ^= 0xFF; }},
      {"journal magic", [&](auto& b) { b[k + 16 + rbrs_block_size()] ^= 0xFF; }},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh copy, so a refusal can come only from that one change.
    std::vector<uint8_t> b = body;
    c.spoil(b);
    EXPECT_FALSE(frame_driver_state_validate(b.data(), b.size(), SAVESTATE_VERSION)) << c.what;
  }
  EXPECT_FALSE(frame_driver_state_validate(nullptr, body.size(), SAVESTATE_VERSION));
  // Seven bytes cannot hold even the 8-byte header.
  EXPECT_FALSE(frame_driver_state_validate(body.data(), 7, SAVESTATE_VERSION));
}

TEST_F(FrameStateTest, RoundTripRestoresTheDriverAndTheField) {
  boot(nullptr, 3);  // the tagged GameOps: states in the guarded container
  const std::vector<uint8_t> state = save();
  uint32_t resume = 0;
  uint8_t waiting = 0;
  frame_driver_state_get(&resume, &waiting);
  // Zero is the value that a reset leaves and that sends the field to the reset vector, so a
  // nonzero address is needed for the later comparison to prove a restore.
  ASSERT_NE(resume, 0u);

  // What the next two fields give from here.
  fd::field();
  fd::field();
  fd::render();
  const uint32_t crc = fd::picture_crc();
  const uint16_t nmis = fd::wram16(0x12);

  // Somewhere else entirely, then back.
  frame_driver_state_set(0x7E1234, 0);
  fd::field();
  ASSERT_TRUE(savestate_restore(state.data(), state.size()));
  uint32_t resume_after = 0;
  uint8_t waiting_after = 0;
  frame_driver_state_get(&resume_after, &waiting_after);
  EXPECT_EQ(resume_after, resume);
  EXPECT_EQ(waiting_after, waiting);
  // The same two fields as after the save must give the same picture and NMI count, which shows
  // that the machine came back along with the driver's two slots.
  fd::field();
  fd::field();
  fd::render();
  EXPECT_EQ(frame_driver_stale_field, 0);
  EXPECT_EQ(fd::picture_crc(), crc);
  EXPECT_EQ(fd::wram16(0x12), nmis);
}

TEST_F(FrameStateTest, BadRecordIsRefusedBeforeAnythingChanges) {
  boot(&untagged, 3);
  std::vector<uint8_t> body = save();
  // Replaces only the resume word, with an address in bank $80's vector area; the core in front of
  // it stays loadable.
  put32(&body[record_offset() + 8], 0x80FFF0);
  fd::field();
  uint32_t resume = 0;
  frame_driver_state_get(&resume, nullptr);
  // The master clock has moved on by a field since the save, so it would jump back if the core
  // were loaded before the record was checked.
  const uint64_t master = g_cpu.master;
  EXPECT_FALSE(savestate_restore(body.data(), body.size()));
  uint32_t resume_after = 0;
  frame_driver_state_get(&resume_after, nullptr);
  EXPECT_EQ(resume_after, resume);
  EXPECT_EQ(g_cpu.master, master);
}

TEST_F(FrameStateTest, ReadFailsTheStreamOnABadRecord) {
  boot(&untagged, 2);
  StateStream counter;
  // A write stream without a buffer only counts; its final position is the size needed for the
  // real write.
  state_stream_memory(&counter, nullptr, 0, true);
  frame_driver_state_write(&counter);
  ASSERT_FALSE(counter.failed);
  std::vector<uint8_t> extra(counter.position);
  StateStream w;
  state_stream_memory(&w, extra.data(), extra.size(), true);
  frame_driver_state_write(&w);
  ASSERT_FALSE(w.failed);

  // Known values that differ from a reset driver's, so a failed read that touched either slot
  // would show.
  frame_driver_state_set(0x8000, 1);
  // The loop value just picks the damage: 2 goes into the waiting word at offset 12, while 1
  // stands for the round that clears the magic at offset 0.
  for (uint32_t bad_waiting : {2u, 1u}) {
    std::vector<uint8_t> b = extra;
    if (bad_waiting == 2) put32(&b[12], 2);
    else put32(&b[0], 0);  // magic
    StateStream r;
    state_stream_memory(&r, b.data(), b.size(), false);
    frame_driver_state_read(&r, SAVESTATE_VERSION);
    EXPECT_TRUE(r.failed);
    uint32_t resume = 0;
    uint8_t waiting = 0;
    frame_driver_state_get(&resume, &waiting);
    EXPECT_EQ(resume, 0x8000u);
    EXPECT_EQ(waiting, 1);
  }
  StateStream r;
  state_stream_memory(&r, extra.data(), extra.size(), false);
  frame_driver_state_read(&r, SAVESTATE_VERSION);
  EXPECT_FALSE(r.failed);
  // The read must take exactly what the write produced, or whatever follows in the stream would be
  // misaligned.
  EXPECT_EQ(r.position, extra.size());
  frame_driver_state_loaded(SAVESTATE_VERSION);
}

TEST_F(FrameStateTest, FieldWithLostJournalEntriesCannotBeSaved) {
  boot(&untagged, 2);
  // The <= makes one record more than the journal holds, so it overflows even if it was empty
  // beforehand.
  for (uint32_t i = 0; i <= JOURNAL_ENTRIES; i++) journal_record(0x2100, 10, 0x0F);
  StateStream s;
  state_stream_memory(&s, nullptr, 0, true);
  frame_driver_state_write(&s);
  EXPECT_TRUE(s.failed);
  // The failure in the driver's part makes the whole save report size 0, the value that save()
  // treats as an error.
  EXPECT_EQ(savestate_serialize(nullptr, 0), 0u);
}

TEST_F(FrameStateTest, InstalledRecordHoldsTheDriverSlots) {
  const GameOps ops = frame_driver_install("id", "save");
  EXPECT_STREQ(ops.id, "id");
  EXPECT_STREQ(ops.save_prefix, "save");
  EXPECT_EQ(ops.run_one_frame, &frame_driver_beam);
  EXPECT_EQ(ops.render_frame, &frame_driver_render);
  // Attaching and loading share the beam reset, so both make the next field start from the reset
  // vector.
  EXPECT_EQ(ops.on_attach, &frame_driver_beam_reset);
  EXPECT_EQ(ops.after_load, &frame_driver_beam_reset);
  EXPECT_EQ(ops.state_validate, &frame_driver_state_validate);
  EXPECT_STREQ(ops.state_tag(), "beam-frame-state-v1");
  EXPECT_EQ(ops.after_reset, nullptr);
  EXPECT_EQ(ops.input_filter, nullptr);
}

}  // namespace
