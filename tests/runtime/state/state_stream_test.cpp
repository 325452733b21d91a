/*
 * Drives StateStream through each of its setups: counting, saving and loading in memory,
 * validating an image, and reading or writing a FILE. One transfer routine serves both directions,
 * so a block's layout is written down once and the flag given at setup decides which way the bytes
 * go. The usual order is to count with no buffer, allocate the counted size, save, then load.
 * Failure is kept in the stream itself, so the tests look at failed and position after the
 * transfers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/state/state_stream.h"

namespace {

// The fields add up to 9 bytes, but alignment normally pads the struct to 12. Moving and comparing
// it field by field keeps the padding out of the stream and out of the checks.
struct Unit {
  uint32_t a;
  uint8_t b[5];
};

// The order of these two calls is the layout: a at offset 0, b at offset 4. Other tests rely on
// both offsets.
void unit_state(Unit* u, StateStream* s) {
  state_transfer(s, &u->a, 4);
  state_transfer(s, u->b, 5);
}

TEST(StateStream, CountThenSaveThenLoadRoundTrips) {
  Unit u{0x11223344, {1, 2, 3, 4, 5}};
  StateStream count;
  // Writing with a null buffer counts: position advances, nothing is stored and the stream does
  // not fail.
  state_stream_memory(&count, nullptr, 0, true);
  unit_state(&u, &count);
  ASSERT_FALSE(count.failed);
  EXPECT_EQ(count.position, 9u);

  std::vector<uint8_t> buf(count.position);
  StateStream save;
  state_stream_memory(&save, buf.data(), buf.size(), true);
  unit_state(&u, &save);
  ASSERT_FALSE(save.failed);
  // The low byte of 0x11223344 comes first, so the value is stored in little-endian order.
  EXPECT_EQ(buf[0], 0x44);

  Unit v{};
  StateStream load;
  state_stream_memory(&load, buf.data(), buf.size(), false);
  unit_state(&v, &load);
  ASSERT_FALSE(load.failed);
  EXPECT_EQ(v.a, u.a);
  EXPECT_EQ(0, memcmp(v.b, u.b, 5));
  EXPECT_EQ(state_stream_remaining(&load), 0);
}

TEST(StateStream, OverrunFailsAndStaysFailed) {
  uint8_t buf[6] = {};
  Unit u{};
  StateStream s;
  state_stream_memory(&s, buf, sizeof buf, false);
  // The 4 bytes of a fit in the 6-byte buffer; b would end at 9, so its transfer fails as a whole
  // instead of copying the 2 bytes left.
  unit_state(&u, &s);
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.position, 4u);  // the failing move did not advance
  uint8_t x = 0;
  // One byte would still fit at position 4, so only the earlier failure can be what stops this
  // move.
  state_transfer(&s, &x, 1);
  EXPECT_EQ(s.position, 4u);
}

TEST(StateStream, ReadingWithoutBufferFails) {
  uint8_t x;
  StateStream s;
  // A null buffer means counting only when writing; a read has nothing to take bytes from.
  state_stream_memory(&s, nullptr, 0, false);
  state_transfer(&s, &x, 1);
  EXPECT_TRUE(s.failed);
}

TEST(StateStream, PeekLooksAheadWithoutMoving) {
  uint8_t buf[8] = {'a', 'b', 'P', 'P', 'U', '0', 7, 8};
  StateStream s;
  state_stream_memory(&s, buf, sizeof buf, false);
  uint8_t two[2];
  state_transfer(&s, two, 2);
  char tag[4];
  // The offset is relative to the current position: 0 from position 2 covers bytes 2 to 5, the
  // tag. Offset 4 below would need bytes 6 to 9 of an 8-byte buffer.
  ASSERT_TRUE(state_peek(&s, 0, tag, 4));
  EXPECT_EQ(0, memcmp(tag, "PPU0", 4));
  EXPECT_EQ(s.position, 2u);
  EXPECT_FALSE(state_peek(&s, 4, tag, 4));  // past the end

  StateStream w;
  state_stream_memory(&w, buf, sizeof buf, true);
  EXPECT_FALSE(state_peek(&w, 0, tag, 1));  // not while writing
}

TEST(StateStream, WatchRecordsABlocksOffset) {
  Unit u{};
  // A start value that no offset here can equal, so a watch that never fires shows up.
  uint64_t where = 999;
  StateStream s;
  state_stream_memory(&s, nullptr, 0, true);
  s.watch = u.b;
  s.watch_length = 5;
  s.watch_position = &where;
  unit_state(&u, &s);
  EXPECT_EQ(where, 4u);
}

// Placing hands out the stream's own bytes only where a transfer would
// have copied into them, and moves and watches as that transfer would.
TEST(StateStream, PlaceGivesAWritingMemoryStreamsBytesAndNothingElse) {
  std::vector<uint8_t> buf(16, 0xEE);
  uint8_t block[8] = {};
  uint64_t at = 99;
  StateStream s;
  state_stream_memory(&s, buf.data(), buf.size(), true);
  s.position = 4;
  s.watch = block;
  s.watch_length = sizeof block;
  s.watch_position = &at;
  // The 8 bytes from position 4 end at 12. A second block would end at 20, past the 16 available,
  // so the next call gets null.
  EXPECT_EQ(state_stream_place(&s, block, sizeof block), buf.data() + 4);
  EXPECT_EQ(s.position, 12u);
  EXPECT_EQ(at, 4u);
  // No room: nothing handed out, nothing moved, not failed (the transfer
  // that follows decides).
  EXPECT_EQ(state_stream_place(&s, block, sizeof block), nullptr);
  EXPECT_EQ(s.position, 12u);
  EXPECT_FALSE(s.failed);

  StateStream count, reading, validating;
  state_stream_memory(&count, nullptr, 0, true);
  EXPECT_EQ(state_stream_place(&count, block, sizeof block), nullptr);
  state_stream_memory(&reading, buf.data(), buf.size(), false);
  EXPECT_EQ(state_stream_place(&reading, block, sizeof block), nullptr);
  state_stream_validate(&validating, buf.data(), buf.size(), nullptr);
  EXPECT_EQ(state_stream_place(&validating, block, sizeof block), nullptr);
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  StateStream file;
  state_stream_file(&file, f, true);
  EXPECT_EQ(state_stream_place(&file, block, sizeof block), nullptr);
  fclose(f);
  // Positions are unsigned, so a zero sum shows that none of the three streams moved.
  EXPECT_EQ(count.position + reading.position + validating.position, 0u);
}

TEST(StateStream, ValidatingStreamChecksDspBlockAndNeverWrites) {
  static uint8_t dsp[STATE_DSP_BLOCK_SIZE];
  std::vector<uint8_t> image(STATE_DSP_BLOCK_SIZE, 0);
  // The first pairs sit on either side of a limit: 31 and 32, then 7 and 8. The entries at 255
  // plus multiples of 44 show a check that is no plain maximum: 8 passes at offset 563 while 3 is
  // refused at 387.
  struct Case { size_t at; uint8_t value; bool ok; } cases[] = {
      {128, 31, true}, {128, 32, false}, {230, 7, true}, {230, 8, false},
      {255, 4, true},  {255 + 44 * 7, 8, true}, {255 + 44 * 3, 3, false},
  };
  for (const Case& c : cases) {
    // Starting again from zeros leaves one changed byte per case, so the verdict belongs to that
    // byte alone.
    std::fill(image.begin(), image.end(), 0);
    image[c.at] = c.value;
    memset(dsp, 0xAA, sizeof dsp);
    StateStream s;
    state_stream_validate(&s, image.data(), image.size(), dsp);
    state_transfer(&s, dsp, sizeof dsp);
    EXPECT_EQ(!s.failed, c.ok) << "offset " << c.at << " value " << int(c.value);
    EXPECT_EQ(dsp[0], 0xAA);  // validation never writes to the destination
  }
}

TEST(StateStream, FileKindRoundTripsAndReportsShortRead) {
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  Unit u{0xCAFEBABE, {9, 8, 7, 6, 5}};
  StateStream w;
  state_stream_file(&w, f, true);
  unit_state(&u, &w);
  ASSERT_FALSE(w.failed);
  // Going from writing to reading on one FILE needs a reposition in between, and the reader has to
  // start at the first byte.
  rewind(f);
  StateStream r;
  state_stream_file(&r, f, false);
  EXPECT_EQ(state_stream_remaining(&r), 9);
  Unit v{};
  unit_state(&v, &r);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(v.a, u.a);
  uint8_t extra;
  // The file holds exactly the 9 bytes saved, so a tenth has to fail.
  state_transfer(&r, &extra, 1);
  EXPECT_TRUE(r.failed);
  fclose(f);
}

}  // namespace
