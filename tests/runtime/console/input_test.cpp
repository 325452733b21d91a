/*
 * Sets button words by pad or seat and checks what the console's side reads back, through the
 * serial port, the auto-read registers and the saved input block. A strobe or an auto-joypad latch
 * comes between setting the buttons and reading them through a multitap. The multitap switches
 * outlive a reset, so each test that turns one on leaves both off at its end.
 */
#include <string>

#include "tests/runtime/console/console_fixture.h"

namespace {
// The bit number is the place in the serial order: read i after a strobe returns bit i. Bit 9, X,
// has no name here.
constexpr uint16_t kB = 1 << 0, kY = 1 << 1, kSelect = 1 << 2, kStart = 1 << 3, kUp = 1 << 4,
                   kDown = 1 << 5, kLeft = 1 << 6, kRight = 1 << 7, kA = 1 << 8, kL = 1 << 10,
                   kR = 1 << 11;

// The high-to-low pair restarts the serial sequence, so the next read returns bit 0.
void strobe(Snes* s) {
  input_strobe_write(s, 1);
  input_strobe_write(s, 0);
}
}  // namespace

TEST_F(ConsoleTest, SerialReadSequenceWithoutMultitap) {
  // Bits 0, 2, 4, 6, 8 and 10 are set (0x555), so neighbouring reads differ and a sequence off by
  // one place fails.
  const uint16_t word = kB | kSelect | kUp | kLeft | kA | kL;
  input_set_pad(0, word);
  input_strobe_write(snes, 1);
  EXPECT_EQ(input_read_serial(snes, 0), 1);  // strobe high: B, live
  EXPECT_EQ(input_read_serial(snes, 0), 1);
  input_strobe_write(snes, 0);
  for (int i = 0; i < 17; ++i) {
    uint8_t expect = i < 12 ? (word >> i & 1) : i < 16 ? 0 : 1;
    EXPECT_EQ(snes_read_reg(snes, 0x4016), expect) << "read " << i;
  }
  EXPECT_EQ(snes_read_reg(snes, 0x4016), 1);
  // Eighteen reads have been made by now, but the count stops at 16.
  EXPECT_EQ(snes->serialCount[0], 16);
  // Port 2 without a pad word reads zeros, and no second data line.
  strobe(snes);
  EXPECT_EQ(input_read_serial(snes, 1), 0);
  EXPECT_EQ(input_read_serial(snes, 2), 1);
}

// A port with a multitap takes four seats, the other one. WRIO high selects the first two of the
// four, low the last two: with both taps, port 2 owns seats 4-7 and reads 6 and 7 when its bit is
// low.
TEST_F(ConsoleTest, MultitapSeatMap) {
  struct Case {
    bool tap1, tap2;
    int port;
    uint8_t io;  // WRIO bit of that port
    // -1 means no seat on that line; the loop over seats never equals it.
    int seat_d0, seat_d1;
  } cases[] = {
      {false, false, 0, 1, 0, -1}, {false, false, 1, 1, 1, -1}, {false, true, 1, 1, 1, 2},
      {false, true, 1, 0, 3, 4},   {true, false, 0, 1, 0, 1},   {true, false, 0, 0, 2, 3},
      {true, false, 1, 1, 4, -1},  {true, true, 1, 1, 4, 5},    {true, true, 1, 0, 6, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.tap1 << k.tap2 << " port " << k.port << " io "
                                    << int(k.io));
    input_multitap_set(0, k.tap1);
    input_multitap_set(1, k.tap2);
    input_wrio_write(snes, k.port == 0 ? (uint8_t)(k.io << 6) : (uint8_t)(k.io << 7));
    // One seat at a time holds B, the first bit out, so a single read shows which data line that
    // seat drives.
    for (int seat = 0; seat < 8; ++seat) {
      for (int s = 0; s < 8; ++s) input_set_pad(s, s == seat ? kB : 0);
      strobe(snes);
      uint8_t v = input_read_serial(snes, k.port);
      EXPECT_EQ(v & 1, seat == k.seat_d0 ? 1 : 0) << "seat " << seat;
      EXPECT_EQ(v >> 1 & 1, seat == k.seat_d1 ? 1 : 0) << "seat " << seat;
    }
  }
  input_multitap_set(0, false);
  input_multitap_set(1, false);
  EXPECT_EQ(input_seat_count(), 2);
}

TEST_F(ConsoleTest, MultitapReportsConnectionOnTheSeventeenthRead) {
  input_multitap_set(1, true);
  EXPECT_EQ(input_seat_count(), 5);
  input_wrio_write(snes, 0x80);
  input_connected_set(2, false);
  strobe(snes);
  // Uses up the 16 button bits, so that the next read is the seventeenth.
  for (int i = 0; i < 16; ++i) input_read_serial(snes, 1);
  EXPECT_EQ(input_read_serial(snes, 1), 0x01);  // seat 1 connected, seat 2 not
  EXPECT_EQ(input_read_serial(snes, 1), 0x03);
  // While the strobe is high a multitap drives its lines to 0 and 1.
  input_strobe_write(snes, 1);
  EXPECT_EQ(input_read_serial(snes, 1), 0x02);
  input_strobe_write(snes, 0);
  input_multitap_set(1, false);
}

TEST_F(ConsoleTest, AutoReadRegisters) {
  input_set_pad(0, kB | kR);
  input_set_pad(1, kStart | kA);
  // Bit-reversed: $4219 holds B..Right as bits 7-0, $4218 A, X, L, R as 7-4.
  EXPECT_EQ(snes_read_reg(snes, 0x4218), 0x10);
  // B is bit 0 and R bit 11; reversed they land on bits 15 and 4, giving 0x8010 across $4219 and
  // $4218.
  EXPECT_EQ(snes_read_reg(snes, 0x4219), 0x80);
  EXPECT_EQ(snes_read_reg(snes, 0x421A), 0x80);
  EXPECT_EQ(snes_read_reg(snes, 0x421B), 0x10);
  EXPECT_EQ(snes_read_reg(snes, 0x421C), 0x00);
  EXPECT_EQ(input_bit_reverse_wrap(0x0001), 0x8000);
  // With a multitap the registers read 0 until the first auto-joypad latch.
  input_multitap_set(0, true);
  input_wrio_write(snes, 0xC0);
  input_seat_set(1, kY);
  EXPECT_EQ(snes_read_reg(snes, 0x4219), 0x00);
  input_latch_auto(snes);
  EXPECT_EQ(snes_read_reg(snes, 0x4219), 0x80);   // seat 0, line D0
  EXPECT_EQ(snes_read_reg(snes, 0x421D), 0x40);   // seat 1, line D1 (JOY3)
  EXPECT_EQ(input_read_serial(snes, 0), 0x03);    // serial reads past the 16 bits
  input_multitap_set(0, false);
}

TEST_F(ConsoleTest, SetPadCancelsOppositeDirections) {
  input_set_pad(0, kUp | kDown | kB);
  EXPECT_EQ(input_get_pad(0), kB);
  EXPECT_EQ(snes->padButtons[0], kB);
  // Left and Right cancel, and bits 12-15 are dropped, which leaves Up.
  input_set_pad(3, kLeft | kRight | kUp | 0xF000);
  EXPECT_EQ(input_get_pad(3), kUp);
  // Seats run from 0 to 7; a number past them reads as no buttons.
  EXPECT_EQ(input_seat_get(9), 0);
}

TEST_F(ConsoleTest, MultitapSetting) {
  struct Case {
    const char* value;
    int seats;
    const char* out;
    const char* err;
  } cases[] = {
      {"3", 2, "SNES_MULTITAP=3 not understood (expected port1, port2, both, or off)", ""},
      {"both", 8, "", "quillon: multitap port1=1 port2=1 (8 seats)\n"},
      {"port2", 5, "", "quillon: multitap port1=0 port2=1 (5 seats)\n"},
      {"off", 2, "", "quillon: multitap port1=0 port2=0 (2 seats)\n"},
  };
  // Order matters: the refused value comes first, while two seats are in place, and "off" comes
  // last.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    setenv("SNES_MULTITAP", k.value, 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    input_apply_multitap_setting();
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(input_seat_count(), k.seats);
    // Stdout need only contain the text, while stderr must match in full.
    EXPECT_NE(out.find(k.out), std::string::npos) << out;
    EXPECT_EQ(err, k.err);
  }
  unsetenv("SNES_MULTITAP");
}

TEST_F(ConsoleTest, InputBlockLayoutAndRoundTrip) {
  // 0x123 has bits in both bytes, so the checks below also fix the order, low byte first.
  input_seat_set(1, 0x123);
  input_multitap_set(1, true);
  input_latch_auto(snes);
  uint8_t buf[INPUT_STATE_SIZE];
  StateStream s;
  state_stream_memory(&s, buf, sizeof buf, true);
  input_state(&s);
  ASSERT_FALSE(s.failed);
  EXPECT_EQ(s.position, 58u);
  EXPECT_EQ(buf[2] | buf[3] << 8, 0x123);         // seatButtons[1]
  EXPECT_EQ(buf[24], 0);                          // multitap, port 1
  EXPECT_EQ(buf[25], 1);                          // multitap, port 2
  EXPECT_EQ(buf[28 + 2] | buf[28 + 3] << 8, 0x123);  // seatLatched[1]
  EXPECT_EQ(buf[56], 1);                          // autoReadValid
  input_reset();
  EXPECT_EQ(input_seat_get(1), 0);
  EXPECT_TRUE(input_multitap_get(1));  // survives a reset
  // The same bytes are now read back, after the reset cleared the seat, so 0x123 can only come
  // from the block.
  state_stream_memory(&s, buf, sizeof buf, false);
  input_state(&s);
  EXPECT_EQ(input_seat_get(1), 0x123);
  input_multitap_set(1, false);
}
