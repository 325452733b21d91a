// The DSP-1's host protocol at the command level: scripted exchanges of DR
// and SR accesses and clock advances, the busy table, the clock, the stop
// and the save state.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/coproc/dsp1/dsp1.h"
#include "tests/runtime/coproc/dsp1_reference.h"

namespace {

// Master clocks that cover more DSP cycles than any busy time.
constexpr uint64_t kLong = 4000;

// Owns one chip and the absolute master time it has been run to. The destructor frees the chip, so
// hand a Chip on by reference or pointer: a copy would destroy the same object twice.
struct Chip {
  Dsp1* d = dsp1_create();
  uint64_t now = 1000;
  ~Chip() { dsp1_destroy(d); }
  // dsp1_run takes an absolute time, not a length, so the clocks are summed in now first. Code
  // that calls dsp1_run itself leaves now behind.
  void advance(uint64_t clocks) {
    now += clocks;
    dsp1_run(d, now);
  }
  uint8_t sr() { return dsp1_read(d, 1); }
  // Each byte after an advance long enough for the last busy time.
  void send(uint8_t command, const std::vector<uint16_t>& words) {
    // The wait comes before a byte and none follows the last one, so the busy time which that byte
    // starts is still whole in hle.busy when send returns. The busy checks below rest on this.
    advance(kLong);
    dsp1_write(d, 0, command);
    for (uint16_t w : words) {
      advance(kLong);
      // Words travel low byte first: 0x4000 goes out as 0x00, then 0x40.
      dsp1_write(d, 0, (uint8_t)w);
      advance(kLong);
      dsp1_write(d, 0, (uint8_t)(w >> 8));
    }
  }
  // Waits before each byte as send does, so the state right after the last byte read (idle, or the
  // next raster line) can be checked on return.
  std::vector<uint16_t> receive(int words) {
    std::vector<uint16_t> out;
    for (int i = 0; i < words; ++i) {
      advance(kLong);
      const uint8_t lo = dsp1_read(d, 0);
      advance(kLong);
      const uint8_t hi = dsp1_read(d, 0);
      // Joins the bytes low first: 0x00 then 0x20 gives 0x2000.
      out.push_back((uint16_t)(lo | hi << 8));
    }
    return out;
  }
};

// One scripted step: W writes DR, R reads DR, S reads SR, T advances the
// clock; then the expected byte (R, S), SR high byte, phase and busy
// countdown (-1: not checked).
struct Step {
  char op;
  // The byte to write for W and the number of master clocks for T; R and S ignore it.
  uint64_t arg;
  int byte, sr, phase, busy;
};

// Runs the steps in order on one chip and checks after each one. A step that expects a negative
// value skips that check, so a script can name just what matters at that point.
void play(Chip& c, const std::vector<Step>& steps) {
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(n++) + " " + s.op);
    // Stays -1 for W and T, which return nothing, so a script must leave byte at -1 on those steps
    // or the comparison fails.
    int got = -1;
    switch (s.op) {
      case 'W': dsp1_write(c.d, 0, (uint8_t)s.arg); break;
      case 'R': got = dsp1_read(c.d, 0); break;
      case 'S': got = dsp1_read(c.d, 1); break;
      case 'T': c.advance(s.arg); break;
    }
    if (s.byte >= 0) {
      EXPECT_EQ(got, s.byte);
    }
    if (s.sr >= 0) {
      // Looks at the status through dsp1_status rather than a host read, so checking does not add
      // an access of its own to the script.
      EXPECT_EQ(dsp1_status(c.d) >> 8, s.sr);
    }
    if (s.phase >= 0) {
      EXPECT_EQ(c.d->hle.phase, s.phase);
    }
    if (s.busy >= 0) {
      // The cast keeps the comparison signed, to match the int in the step.
      EXPECT_EQ((int)c.d->hle.busy, s.busy);
    }
  }
}

// In the SR values 0x80 is RQM, 0x10 is DRS (half a word moved) and 0x04 is set while no command
// is in progress. A DR access that follows another with no advance between them takes 6 off the
// busy countdown, down to 0: 65, 59, 53 in the third script, and 2 to 0 in the first, which is why
// its next byte is taken at once.
TEST(Dsp1Host, ScriptedExchanges) {
  struct Script {
    const char* name;
    std::vector<Step> steps;
  } scripts[] = {
      {"idle and ready, then a product",
       {{'S', 0, 0x84, 0x84, 0, 0},
        {'W', 0x00, -1, 0x00, 1, 2},   // the command byte: receiving, busy
        {'T', kLong, -1, 0x80, 1, 0},
        {'W', 0x00, -1, 0x90, 1, 0},   // low byte: DRS
        {'W', 0x40, -1, 0x00, 1, 2},   // high byte: busy 2 before the next word
        {'W', 0x00, -1, 0x90, 1, 0},   // no advance: aged away, low byte
        {'W', 0x40, -1, 0x00, 2, 4},   // all in: sending, busy 4
        {'T', 1, -1, 0x00, 2, -1},
        {'R', 0, 0x00, 0x00, 2, -1},   // busy: 0, index kept
        {'T', kLong, -1, 0x80, 2, 0},
        {'R', 0, 0x00, 0x90, 2, 0},    // $2000, low byte first
        {'R', 0, 0x20, 0x04, 0, 3},    // the last byte: idle, busy 3
        {'T', kLong, -1, 0x84, 0, 0}}},
      {"a command byte while RQM is low",
       {{'T', kLong, -1, 0x84, 0, 0},
        {'W', 0x80, -1, 0x04, 0, 2},   // 0x80: nothing in or out, RQM low for 2
        {'T', 1, -1, 0x04, 0, -1},     // one master clock: not the whole busy time
        {'W', 0x00, -1, 0x00, 1, 2},   // still taken
        {'T', kLong, -1, 0x80, 1, 0}}},
      {"aging: the first access after an advance ages nothing",
       {{'W', 0x28, -1, -1, 1, 2},
        {'T', kLong, -1, -1, -1, -1},
        {'W', 0x00, -1, -1, -1, -1}, {'T', kLong, -1, -1, -1, -1},
        {'W', 0x40, -1, -1, -1, -1}, {'T', kLong, -1, -1, -1, -1},
        {'W', 0x00, -1, -1, -1, -1}, {'T', kLong, -1, -1, -1, -1},
        {'W', 0x00, -1, -1, -1, -1}, {'T', kLong, -1, -1, -1, -1},
        {'W', 0x00, -1, -1, -1, -1}, {'T', kLong, -1, -1, -1, -1},
        {'W', 0x00, -1, 0x00, 2, 65},
        {'T', 1, -1, 0x00, 2, 65},
        {'R', 0, 0x00, 0x00, 2, 65},   // first after the advance
        {'R', 0, 0x00, 0x00, 2, 59},
        {'R', 0, 0x00, 0x00, 2, 53},
        {'S', 0, 0x00, 0x00, 2, 53},   // SR reads do not age
        {'T', kLong, -1, 0x80, 2, 0},
        {'R', 0, 0xFF, 0x90, 2, 0},    // 16383 = $3FFF
        {'R', 0, 0x3F, 0x04, 0, 3}}},
      {"the two words of 0x08",
       {{'W', 0x08, -1, -1, 1, -1},
        {'T', kLong, -1, -1, -1, -1}, {'W', 0x00, -1, -1, -1, -1},
        {'T', kLong, -1, -1, -1, -1}, {'W', 0x80, -1, -1, -1, -1},
        {'T', kLong, -1, -1, -1, -1}, {'W', 0x00, -1, -1, -1, -1},
        {'T', kLong, -1, -1, -1, -1}, {'W', 0x80, -1, -1, -1, -1},
        {'T', kLong, -1, -1, -1, -1}, {'W', 0x00, -1, -1, -1, -1},
        {'T', kLong, -1, -1, -1, -1}, {'W', 0x80, -1, 0x00, 2, 6},
        {'T', kLong, -1, -1, -1, -1}, {'R', 0, 0x00, -1, 2, -1},
        {'T', kLong, -1, -1, -1, -1}, {'R', 0, 0x00, 0x00, 2, 2},  // more to come: busy 2
        {'T', kLong, -1, -1, -1, -1}, {'R', 0, 0x00, -1, 2, -1},
        {'T', kLong, -1, -1, -1, -1}, {'R', 0, 0x80, 0x04, 0, 3}}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    // A new chip per script, so the scripts do not depend on their order.
    Chip c;
    play(c, s.steps);
  }
}

// A stop leaves busy at 0 and RQM low together. Elsewhere RQM comes back once busy has run out;
// here a long advance must not raise it.
TEST(Dsp1Host, StatusWhileStopped) {
  Chip c;
  play(c, {{'T', kLong, -1, 0x84, 0, 0}, {'W', 0x01, -1, 0x04, 3, 0}, {'T', kLong, -1, 0x04, 3, 0}});
}

// 0x02 (w0, w5 chosen per row) then, where given, 0x06 (x, y).
TEST(Dsp1Host, BusyTable) {
  struct Row {
    uint8_t command;
    std::vector<uint16_t> words;
    uint32_t busy;
    std::vector<uint16_t> setup;  // inputs of a preceding 0x02
  } rows[] = {
      {0x00, {1, 2}, 4, {}}, {0x04, {1, 2}, 4, {}}, {0x0C, {1, 2, 3}, 4, {}}, {0x20, {1, 2}, 4, {}},
      {0x08, {1, 2, 3}, 6, {}}, {0x18, {1, 2, 3, 4}, 6, {}}, {0x10, {0x4000, 0}, 40, {}},
      {0x28, {0x4000, 0, 0}, 65, {}},
      {0x02, {0x0880, 0, 0x100, 0, 0x100, 0, 0}, 529, {}},
      {0x02, {0x0800, 0, 0x100, 0, 0x100, 0, 0}, 483, {}},
      {0x02, {0x0EE0, 0, 0x100, 0, 0x100, 0x8000, 0}, 505, {}},
      {0x02, {0x0EE0, 0, 0x100, 0, 0x100, 0x00C0, 0}, 517, {}},
      {0x02, {0x0EE0, 0, 0x100, 0, 0x100, 0x1234, 0}, 521, {}},
      {0x02, {0x0123, 0, 0x100, 0, 0x100, 0x8000, 0}, 503, {}},
  };
  // Builds the seven words of a 0x02 in which w0 and w5 vary and the rest stay fixed, so
  // differences between the 0x06 rows come from s0, s5, x and y.
  auto s02 = [](uint16_t w0, uint16_t w5) {
    return std::vector<uint16_t>{w0, 0, 0x100, 0, 0x100, w5, 0x800};
  };
  // The time of 0x06 depends on its own words and on the 0x02 before it. With x 0x0EE0, y 0x0B10
  // and s5 0x00C0, s0 0x0EE0 gives 346 but 0x1234 gives 338. Several rows sit on either side of a
  // limit: y 0x0B0F takes 336 and 0x0B10 takes 334.
  struct Row06 {
    uint16_t s0, s5, x, y;
    uint32_t busy;
  } rows06[] = {
      {0x0800, 0, 0, 0x0B0F, 336}, {0x0800, 0, 0, 0x0B10, 334},
      {0x0EE0, 0x00C0, 0x0430, 0, 327}, {0x0EE0, 0x8000, 0x0100, 0, 339}, {0x0EE0, 0x1111, 0x0000, 0, 334},
      {0x0EE0, 0x00C0, 0x0E60, 0x0080, 351}, {0x0EE0, 0x00C0, 0x0E60, 0x007F, 353},
      {0x0EE0, 0x8000, 0x0E60, 0, 353}, {0x0EE0, 0x1111, 0x0E60, 0, 356},
      {0x0EE0, 0x00C0, 0x0EE0, 0x0B10, 346}, {0x0EE0, 0x00C0, 0x0EE0, 0x0BD0, 346},
      {0x0EE0, 0x00C0, 0x0EE0, 0x0A50, 342}, {0x0EE0, 0x00C0, 0x0EE0, 0x0001, 344},
      {0x0EE0, 0x8000, 0x0EE0, 0, 321}, {0x0EE0, 0x1111, 0x0EE0, 0x0BD0, 298},
      {0x0EE0, 0x1111, 0x0EE0, 0x0001, 338}, {0x0EE0, 0x00C0, 0x0431, 0, 338},
      {0x1234, 0x00C0, 0x0EE0, 0x0B10, 338},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE((int)r.command);
    Chip c;
    c.send(r.command, r.words);
    // Checked first because a stopped chip shows busy 0, which would read as a wrong table entry.
    // The ASSERT leaves the whole test, not just this row.
    ASSERT_FALSE(dsp1_stopped(c.d));
    EXPECT_EQ(c.d->hle.busy, r.busy);
    EXPECT_EQ(c.sr() & 0x80, 0);
  }
  for (const Row06& r : rows06) {
    SCOPED_TRACE(std::to_string(r.s0) + "/" + std::to_string(r.s5) + "/" + std::to_string(r.x) + "/" +
                 std::to_string(r.y));
    Chip c;
    c.send(0x02, s02(r.s0, r.s5));
    // The four result words must be read out before the next command byte; until then the chip is
    // still sending and a write would not start 0x06.
    c.receive(4);
    c.send(0x06, {r.x, r.y, 0x100});
    ASSERT_FALSE(dsp1_stopped(c.d));
    EXPECT_EQ(c.d->hle.busy, r.busy);
  }
}

TEST(Dsp1Host, RasterLoopIsReadOnlyAndEndsOnAWrite) {
  const std::vector<uint16_t> setup = {0x0800, 0x0100, 0x0300, 0x0020, 0x0200, 0x0400, 0x0800};
  // Keeps the projection between reference calls: the 0x02 run fills it and the 0x0A runs in line
  // use it, so the 0x02 call has to come first.
  dsp1ref::Projection q;
  std::vector<int> ignored;
  dsp1ref::run(&q, 0x02, std::vector<int>(setup.begin(), setup.end()), ignored);
  auto line = [&](int w0) {
    std::vector<int> out;
    dsp1ref::run(&q, 0x0A, {w0}, out);
    std::vector<uint16_t> words;
    // The reference works in int; the cast turns a negative result into the 16-bit pattern the
    // chip sends.
    for (int v : out) words.push_back((uint16_t)v);
    return words;
  };
  Chip c;
  c.send(0x02, setup);
  c.receive(4);
  c.send(0x0A, {100});
  EXPECT_EQ(c.d->hle.busy, 130u);
  // Reading the eighth byte of a line starts the following one without a new command: the input
  // word steps from 100 to 101 and busy is loaded with 121, against 130 for the first line.
  EXPECT_EQ(c.receive(4), line(100));
  // No write: the next line is under way.
  EXPECT_EQ(c.d->hle.phase, DSP1_SENDING);
  EXPECT_EQ(c.d->hle.busy, 121u);
  EXPECT_EQ(c.d->hle.input[0], 101);
  EXPECT_EQ(c.receive(4), line(101));
  EXPECT_EQ(c.receive(4), line(102));
  // A write consumes one byte and ends the loop once these words are out.
  c.advance(kLong);
  const std::vector<uint16_t> next = line(103);
  // Takes the low byte of the first word, so the write below falls in the middle of a word.
  EXPECT_EQ(dsp1_read(c.d, 0), (uint8_t)next[0]);
  c.advance(kLong);
  dsp1_write(c.d, 0, 0xAA);
  EXPECT_EQ(c.d->hle.outputIndex, 2);
  EXPECT_EQ(c.d->hle.writtenDuringOutput, 1);
  EXPECT_EQ(c.d->hle.busy, 2u);
  std::vector<uint16_t> rest = c.receive(3);
  EXPECT_EQ(rest, std::vector<uint16_t>(next.begin() + 1, next.end()));
  EXPECT_EQ(c.d->hle.phase, DSP1_IDLE);
  EXPECT_EQ(c.d->hle.busy, 3u);
}

// 65 cycles after 0x28's last byte, RQM rises at the first master clock by
// which they have elapsed, in one call or in single clocks.
TEST(Dsp1Host, ClockCarriesTheRemainder) {
  // Different leads leave different fractions of a DSP cycle in the remainder, so the expected
  // rise is tested from several starting points.
  for (uint64_t lead : {0ull, 1ull, 2ull, 7ull}) {
    SCOPED_TRACE(lead);
    Chip c;
    c.advance(lead);  // a remainder before the command
    c.send(0x28, {0x4000, 0, 0});
    ASSERT_EQ(c.d->hle.busy, 65u);
    const uint64_t start = c.d->stamp;
    // Each master clock adds DSP1_CLOCK_HZ to the remainder and a DSP cycle is complete at each
    // DSP1_MASTER_HZ, so what the remainder already holds shortens the wait.
    const unsigned __int128 need = (unsigned __int128)65 * DSP1_MASTER_HZ - c.d->remainder;
    // Divides rounding up, since RQM can rise only on a whole master clock. With a need of 10 and
    // 4 added per clock, (10 + 3) / 4 gives 3, as 2 clocks would reach just 8.
    const uint64_t t = start + (uint64_t)((need + DSP1_CLOCK_HZ - 1) / DSP1_CLOCK_HZ);
    // Plain struct copies, so three runs start from the same stamp and remainder without
    // disturbing one another or the chip that c owns.
    Dsp1 early = *c.d, exact = *c.d, single = *c.d;
    dsp1_run(&early, t - 1);
    EXPECT_EQ(early.flag[DSP1_RQM], 0);
    dsp1_run(&exact, t);
    EXPECT_EQ(exact.flag[DSP1_RQM], 1);
    uint64_t risen = 0;
    // Goes one clock at a time and two past t, so a late rise is reported with its time; with no
    // rise at all risen stays 0 and the check fails. Losing the remainder between calls would show
    // here.
    for (uint64_t at = start + 1; at <= t + 2 && !risen; ++at) {
      dsp1_run(&single, at);
      if (single.flag[DSP1_RQM]) risen = at;
    }
    EXPECT_EQ(risen, t);
  }
}

TEST(Dsp1Host, TimeGoingBackwardsMovesOnlyTheStamp) {
  Chip c;
  c.send(0x10, {0x4000, 0});
  // Stops part way through the busy time with a fraction of a cycle pending, so both values have
  // something to lose when time steps back.
  c.advance(5);
  const uint32_t remainder = c.d->remainder, busy = c.d->hle.busy;
  ASSERT_NE(remainder, 0u);
  dsp1_run(c.d, c.now - 100);
  EXPECT_EQ(c.d->stamp, c.now - 100);
  EXPECT_EQ(c.d->remainder, remainder);
  EXPECT_EQ(c.d->hle.busy, busy);
  // A gap beyond 64-bit products still counts.
  dsp1_run(c.d, c.now - 100 + 3000000000000ull);
  EXPECT_EQ(c.d->hle.busy, 0u);
  EXPECT_EQ(c.d->flag[DSP1_RQM], 1);
}

// The line the chip prints for one access, from what the access found.
std::string host_line(const Dsp1* d, char op, unsigned value) {
  const uint16_t sr = dsp1_status(d);
  // Packs the status into one byte: SR bit 15 to bit 7, DRS to bit 4 and SR bit 10 to bit 2. An
  // idle chip with bits 15 and 10 set gives 0x80 + 0x04 = 0x84.
  const unsigned bits = (sr >> 15 & 1) << 7 | (d->flag[DSP1_DRS] & 1) << 4 | (sr >> 10 & 1) << 2;
  char line[160];
  std::snprintf(line, sizeof line,
                "[dsp1-host] master=%llu %c=%02x sr=%02x phase=%u command=%02x input_byte=%u output_byte=%u\n",
                (unsigned long long)d->stamp, op, value, bits, d->hle.phase, d->hle.command,
                d->hle.inputIndex, d->hle.outputIndex);
  return line;
}

TEST(Dsp1Host, StopDumpsTheLast32AccessesAndStaysStopped) {
  Chip c;
  std::vector<std::string> lines;
  auto write = [&](uint8_t v) {
    c.advance(kLong);
    // Recorded after the advance and before the write, because the trace shows the time of the
    // access and the state it met, not the state it left.
    lines.push_back(host_line(c.d, 'W', v));
    dsp1_write(c.d, 0, v);
  };
  auto read = [&] {
    c.advance(kLong);
    // The state has to be taken before the read but the value is known only after it, so the line
    // is built with 00 and the two digits are patched in below.
    const std::string before = host_line(c.d, 'R', 0);
    const uint8_t v = dsp1_read(c.d, 0);
    std::string line = before;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", v);
    line.replace(line.find(" R=") + 3, 2, hex);
    lines.push_back(line);
  };
  // Five products (seven accesses each) and five 0x80: 40 accesses.
  for (unsigned i = 0; i < 5; ++i) {
    write(0x00);
    write(0x00);
    write(0x40);
    write((uint8_t)(0x10 * (i + 1)));
    write(0x02);
    read();
    read();
  }
  // 0x80 takes no input, so each of these writes is a command by itself. Writes come to 5 * 5 + 5
  // = 30 and reads to 5 * 2 = 10.
  for (int i = 0; i < 5; ++i) write(0x80);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(dsp1_write_count(c.d), 30u);
  EXPECT_EQ(dsp1_read_count(c.d), 10u);
  EXPECT_EQ(dsp1_command_count(c.d, 0x80), 5u);

  // Capturing starts after the 40 accesses, so the expected text is the output of this one write.
  testing::internal::CaptureStderr();
  write(0x01);
  const std::string err = testing::internal::GetCapturedStderr();
  std::string want;
  // The stopping write is in lines too, making 41, so the dump covers entries 9 to 40 and ends
  // with the write of 01 itself. The stop message follows the dump.
  for (size_t i = lines.size() - 32; i < lines.size(); ++i) want += lines[i];
  want +=
      "[dsp1] HLE stopped on unsupported or invalid command 01: the command level does not compute it and this "
      "program runs no DSP-1 firmware; the chip stays stopped until a reset\n";
  EXPECT_EQ(err, want);
  EXPECT_TRUE(dsp1_stopped(c.d));
  EXPECT_EQ(dsp1_stopped_command(c.d), 0x01);
  EXPECT_EQ(c.d->hle.phase, DSP1_STOPPED);
  EXPECT_EQ(c.sr(), 0x04);

  // Stopped for good: no read, write or time brings it back.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    c.advance(kLong);
    EXPECT_EQ(dsp1_read(c.d, 0), 0);
    dsp1_write(c.d, 0, 0x00);
  }
  // Further accesses neither repeat the dump nor print a new message.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(c.sr(), 0x04);
  dsp1_reset(c.d);
  EXPECT_EQ(c.sr(), 0x84);
  EXPECT_FALSE(dsp1_stopped(c.d));
  // Counters and the trace outlive the reset.
  EXPECT_EQ(dsp1_command_count(c.d, 0x01), 1u);
}

// A command that the chip does compute can also stop it, when its inputs make it fail. The
// message, the stopped command and the status match those of an unsupported one.
TEST(Dsp1Host, AFailingCommandStops) {
  Chip c;
  testing::internal::CaptureStderr();
  c.send(0x28, {0x8000, 0x8000, 0x8000});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[dsp1] HLE stopped on unsupported or invalid command 28:"), std::string::npos) << err;
  EXPECT_TRUE(dsp1_stopped(c.d));
  EXPECT_EQ(dsp1_stopped_command(c.d), 0x28);
  EXPECT_EQ(c.sr(), 0x04);
}

TEST(Dsp1Host, InitPrintsItsTwoLines) {
  Dsp1* d = dsp1_create();
  testing::internal::CaptureStderr();
  // A path that does not exist changes neither the result nor the text. The return value is 0 for
  // a null object too, so it does not tell the two apart; the printed lines do.
  EXPECT_EQ(dsp1_init(d, "/nonexistent/dsp1b.rom"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[dsp1] implementation=HLE (build-fixed)\n"
            "[dsp1] firmware inputs ignored by HLE build; unverified commands stop execution.\n");
  EXPECT_EQ(dsp1_firmware_loaded(d), 0);
  EXPECT_EQ(dsp1_hle_mode(d), 1);
  EXPECT_STREQ(dsp1_implementation_name(d), "HLE");
  dsp1_destroy(d);
  testing::internal::CaptureStderr();
  EXPECT_EQ(dsp1_init(nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Dsp1Host, NullObjectIsHarmless) {
  EXPECT_EQ(dsp1_read(nullptr, 0), 0);
  EXPECT_EQ(dsp1_read(nullptr, 1), 0);
  dsp1_write(nullptr, 0, 1);
  dsp1_run(nullptr, 100);
  dsp1_reset(nullptr);
  dsp1_rebase_clock(nullptr, 5);
  dsp1_poke_ram_byte(nullptr, 0, 1);
  dsp1_destroy(nullptr);
  EXPECT_EQ(dsp1_implementation_name(nullptr), nullptr);
  // The OR is 0 only if all three results are 0, so one check covers them.
  EXPECT_EQ(dsp1_firmware_loaded(nullptr) | dsp1_hle_mode(nullptr) | dsp1_stopped(nullptr), 0);
  EXPECT_EQ(dsp1_stopped_command(nullptr), 0);
  EXPECT_EQ(dsp1_read_count(nullptr) + dsp1_write_count(nullptr) + dsp1_command_count(nullptr, 0), 0u);
  EXPECT_EQ(dsp1_peek_ram_byte(nullptr, 3), 0);
  EXPECT_EQ(dsp1_cycle_count(nullptr), 0u);
}

TEST(Dsp1Host, RamBytes) {
  Chip c;
  dsp1_poke_ram_byte(c.d, 7, 0xAB);
  dsp1_poke_ram_byte(c.d, 6, 0xCD);
  // Byte addresses 6 and 7 share word 3, with the even address as the low half.
  EXPECT_EQ(c.d->dataRam[3], 0xABCD);
  EXPECT_EQ(dsp1_peek_ram_byte(c.d, 7), 0xAB);
  EXPECT_EQ(dsp1_peek_ram_byte(c.d, 6), 0xCD);
  // Past the 512 bytes: nothing read or written.
  dsp1_poke_ram_byte(c.d, 512, 0x11);
  EXPECT_EQ(dsp1_peek_ram_byte(c.d, 512), 0);
}

// ---- save state ----

struct Recorder {
  StateStream s{};
  std::vector<uint64_t> lengths;
  static void transfer(StateStream* s, void*, uint64_t length) {
    // The cast back from the stream to its Recorder works only while s is the first member, which
    // the static_assert below holds in place. Lengths are noted and no data is moved.
    reinterpret_cast<Recorder*>(s)->lengths.push_back(length);
  }
  Recorder() {
    s.transfer = transfer;
    s.writing = 1;
  }
};
static_assert(offsetof(Recorder, s) == 0);

TEST(Dsp1State, SevenTransfersInOrder) {
  Chip c;
  Recorder r;
  dsp1_serialize(c.d, &r.s);
  // The order and sizes are the saved layout and add up to 716 bytes, the image size used below;
  // the last 104 are the Dsp1HleState. The clock has a call and an 8-byte transfer of its own.
  EXPECT_EQ(r.lengths, (std::vector<uint64_t>{512, 76, 6, 6, 8, 4, 104}));
  Recorder clock;
  dsp1_serialize_clock(c.d, &clock.s);
  EXPECT_EQ(clock.lengths, std::vector<uint64_t>{8});
  Recorder none;
  dsp1_serialize(nullptr, &none.s);
  dsp1_serialize_clock(nullptr, &none.s);
  EXPECT_TRUE(none.lengths.empty());
  dsp1_serialize(c.d, nullptr);
  dsp1_serialize_clock(c.d, nullptr);
}

std::vector<uint8_t> save(Dsp1* d) {
  // Sized to the exact image, so the position check catches a layout that has become shorter. The
  // checks are EXPECTs because ASSERT cannot be used in a function that returns a value.
  std::vector<uint8_t> buf(716);
  StateStream s;
  state_stream_memory(&s, buf.data(), buf.size(), true);
  dsp1_serialize(d, &s);
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(s.position, 716u);
  return buf;
}

TEST(Dsp1State, RoundTripMidCommandFinishesTheSame) {
  const std::vector<uint16_t> words = {0x0800, 0x0100, 0x0300, 0x0020, 0x0200, 0x0400, 0x0800};
  Chip a;
  // Distinct values in fields outside the command state, so that the load further down can be seen
  // to carry them.
  a.d->dataRam[9] = 0x1234;
  a.d->pc = 0x321;
  a.d->flagB[DSP1_S1] = 1;
  a.send(0x02, {words[0], words[1], words[2]});
  a.advance(kLong);
  ASSERT_EQ(a.d->hle.phase, DSP1_RECEIVING);
  // Three of the seven words are in, two bytes each, so the save falls between words and the rest
  // must go on from word 3.
  ASSERT_EQ(a.d->hle.inputIndex, 6);
  std::vector<uint8_t> image = save(a.d);

  // A dry run over the image changes nothing.
  Chip b;
  const Dsp1 before = *b.d;
  StateStream v;
  // Uses the same dsp1_serialize call as a load; the stream decides that the image is walked but
  // not stored.
  state_stream_validate(&v, image.data(), image.size(), nullptr);
  dsp1_serialize(b.d, &v);
  EXPECT_FALSE(v.failed);
  EXPECT_EQ(std::memcmp(&before, b.d, sizeof before), 0);

  StateStream in;
  state_stream_memory(&in, image.data(), image.size(), false);
  dsp1_serialize(b.d, &in);
  ASSERT_FALSE(in.failed);
  b.d->stamp = a.d->stamp;  // the stamp travels in the console's runtime block
  // With stamp and now both equal, the same advances cover the same clocks on both chips.
  // Otherwise b would also count the gap from its own older stamp.
  b.now = a.now;
  EXPECT_EQ(b.d->dataRam[9], 0x1234);
  EXPECT_EQ(b.d->pc, 0x321);
  EXPECT_EQ(b.d->flagB[DSP1_S1], 1);
  // Saving again must give the same bytes, which covers the fields not compared by name.
  EXPECT_EQ(save(b.d), image);

  for (Chip* c : {&a, &b}) {
    for (size_t i = 3; i < words.size(); ++i) {
      c->advance(kLong);
      dsp1_write(c->d, 0, (uint8_t)words[i]);
      c->advance(kLong);
      dsp1_write(c->d, 0, (uint8_t)(words[i] >> 8));
    }
  }
  const std::vector<uint16_t> out_a = a.receive(4), out_b = b.receive(4);
  EXPECT_EQ(out_a, out_b);
  dsp1ref::Projection q;
  std::vector<int> expect;
  // Comparing a with b alone would miss an error they share, so the result is also held against
  // the reference.
  ASSERT_TRUE(dsp1ref::run(&q, 0x02, std::vector<int>(words.begin(), words.end()), expect));
  EXPECT_EQ(out_a, std::vector<uint16_t>(expect.begin(), expect.end()));
}

TEST(Dsp1State, DamagedIndicesStayInsideTheWords) {
  Chip a;
  std::vector<uint8_t> image = save(a.d);
  Dsp1HleState h;
  // The command state is the tail of the image, at offset 716 - 104 = 612. It is copied out and
  // back because the image is a plain byte buffer.
  std::memcpy(&h, image.data() + 716 - 104, sizeof h);
  h.phase = DSP1_RECEIVING;
  h.inputCount = 200;
  h.inputIndex = 250;
  h.outputCount = 9;
  h.outputIndex = 255;
  std::memcpy(image.data() + 716 - 104, &h, sizeof h);
  StateStream in;
  state_stream_memory(&in, image.data(), image.size(), false);
  dsp1_serialize(a.d, &in);
  // Loading has to pull the counts back to the longest command, 7 words in and 4 out, and the byte
  // indices to twice that, 14 and 8, since later accesses index the word arrays with them.
  EXPECT_LE(a.d->hle.inputCount, 7);
  EXPECT_LE(a.d->hle.inputIndex, 14);
  EXPECT_LE(a.d->hle.outputCount, 4);
  EXPECT_LE(a.d->hle.outputIndex, 8);
  // More writes than the 14 bytes of the longest input, so the index is driven through its end and
  // on into new command bytes.
  for (int i = 0; i < 40; ++i) dsp1_write(a.d, 0, 0xEE);
}

}  // namespace
