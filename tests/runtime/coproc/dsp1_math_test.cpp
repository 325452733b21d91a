// The DSP-1's command set: the fixed-point helpers against the ideal
// functions, the command table, the refusals, and every formula against the
// test's second transcription on random inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/coproc/dsp1/dsp1_math.h"
#include "tests/runtime/coproc/dsp1_reference.h"

namespace {

// The outcome of one command: the success flag, the count as the callee reported it, and the
// output words cut to that count, so a refused command compares equal to an empty list.
struct Result {
  int ok;
  int count;
  std::vector<int16_t> out;
};

// Runs one command with room for four words, the largest output in the command table. The count
// starts at -1 and the buffer at 0x5555, so a call that succeeds without writing its outputs does
// not pass for one that wrote zeros. p may be null for the commands that need no projection state.
Result exec(Dsp1Projection* p, uint8_t command, std::vector<int16_t> in) {
  Result r{0, -1, std::vector<int16_t>(4, 0x5555)};
  r.ok = dsp1_hle_execute(p, command, in.data(), (int)in.size(), r.out.data(), 4, &r.count);
  r.out.resize(r.ok ? r.count : 0);
  return r;
}

// The words are angles with 0x10000 as a full turn, so 0xC000, read as -16384, is minus a quarter.
// 1.0 has no 16-bit form and becomes 32767, while -1.0 fits as -32768: the cosine reaches it at
// 0x8000, but the sine stops at -32767.
TEST(Dsp1Math, SineAndCosineValues) {
  struct Case {
    uint16_t x;
    int sine, cosine;
  } cases[] = {
      {0x0000, 0, 32767}, {0x4000, 32767, 0}, {0x8000, 0, -32768}, {0xC000, -32767, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(dsp1_sin((int16_t)c.x), c.sine);
    EXPECT_EQ(dsp1_cos((int16_t)c.x), c.cosine);
  }
}

TEST(Dsp1Math, SineAndCosineOverEveryAngle) {
  int worst_sin = 0, worst_cos = 0;
  for (int x = 0; x < 65536; ++x) {
    const int16_t a = (int16_t)(uint16_t)x;
    const double ideal_s = 32768.0 * std::sin(a * M_PI / 32768.0);
    const double ideal_c = 32768.0 * std::cos(a * M_PI / 32768.0);
    // Rounding up makes the limits below bind on the real deviation: 10.2 counts as 11 and fails
    // the sine's limit of 10.
    worst_sin = std::max(worst_sin, (int)std::ceil(std::fabs(dsp1_sin(a) - ideal_s)));
    worst_cos = std::max(worst_cos, (int)std::ceil(std::fabs(dsp1_cos(a) - ideal_c)));
    // -32768 has no positive counterpart in 16 bits, so there is no mirrored angle to compare it
    // with.
    if (a != INT16_MIN) {
      EXPECT_EQ(dsp1_sin((int16_t)-a), -dsp1_sin(a)) << x;
      EXPECT_EQ(dsp1_cos((int16_t)-a), dsp1_cos(a)) << x;
    }
  }
  EXPECT_LE(worst_sin, 10);
  EXPECT_LE(worst_cos, 11);
}

// A pair (c, e) stands for c / 32768 * 2^e. Zero has no reciprocal and gives one fixed pair
// whichever b is tried. In the last case the input is -1 * 2^3 and the result -0.5 * 2^-2, which
// is -1/8.
TEST(Dsp1Math, InverseEdges) {
  int16_t c, e;
  for (int16_t b : {0, 1, -5, 47, -300}) {
    dsp1_inverse(0, b, &c, &e);
    EXPECT_EQ(c, 32767);
    EXPECT_EQ(e, 47);
  }
  dsp1_inverse(16384, 0, &c, &e);
  EXPECT_EQ(c, 32767);
  EXPECT_EQ(e, 1);
  dsp1_inverse(-32768, 3, &c, &e);
  EXPECT_EQ(c, -16384);
  EXPECT_EQ(e, -2);
}

TEST(Dsp1Math, InverseIsTheReciprocalForEveryWord) {
  for (int a = -32768; a < 32768; ++a) {
    if (a == 0) continue;
    int16_t c, e;
    dsp1_inverse((int16_t)a, 0, &c, &e);
    // With b = 0 the two fractions and the power of two must multiply to 1. For a = 16384 that is
    // 0.5 * 0.99997 * 2 = 0.99997, inside the tolerance of 0.0001.
    const double product = (a / 32768.0) * (c / 32768.0) * std::ldexp(1.0, e);
    ASSERT_NEAR(product, 1.0, 1e-4) << "a=" << a << " c=" << c << " e=" << e;
  }
}

// The lengths fall slightly short of the ideal, as 16383 for 16384 does. Three components of
// -32768 have squares that sum to 3 * 2^30, which is negative as a signed 32-bit number, and the
// command refuses.
TEST(Dsp1Math, VectorLength) {
  struct Case {
    int16_t x, y, z;
    int ok;
    int16_t length;
  } cases[] = {
      {16384, 0, 0, 1, 16383}, {11000, 0, 0, 1, 10998}, {17000, 0, 0, 1, 16997},
      {1000, 0, 0, 1, 999},    {0, 0, 0, 1, 0},         {-32768, -32768, -32768, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Result r = exec(nullptr, 0x28, {c.x, c.y, c.z});
    ASSERT_EQ(r.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(r.out[0], c.length);
    } else {
      EXPECT_EQ(r.count, 0);
    }
  }
}

// Over every length the 16-bit result can hold, the result is the true
// length less at most one step and 0.15 %.
TEST(Dsp1Math, VectorLengthBound) {
  std::mt19937 rng(28);
  std::uniform_int_distribution<int> word(-32768, 32767);
  int tried = 0;
  while (tried < 100000) {
    // The random shifts shrink y and z, so vectors dominated by x turn up as well as balanced
    // ones.
    const int x = word(rng), y = word(rng) >> (rng() % 4), z = word(rng) >> (rng() % 8);
    const long long s = (long long)x * x + (long long)y * y + (long long)z * z;
    // From a sum of 2^30 on, the length is 32768 or more and does not fit a signed word. Such
    // draws are not counted, so the loop still checks 100,000 vectors.
    if (s >= (1ll << 30)) continue;
    ++tried;
    Result r = exec(nullptr, 0x28, {(int16_t)x, (int16_t)y, (int16_t)z});
    ASSERT_EQ(r.ok, 1);
    const double l = std::sqrt((double)s);
    ASSERT_LE(r.out[0], l) << x << "," << y << "," << z;
    ASSERT_GE(r.out[0], l - 1 - 0.0015 * l) << x << "," << y << "," << z;
  }
}

TEST(Dsp1Math, SumOfSquaresAndProductWithBitZero) {
  // Twice the sum of squares is 6 * 2^30 = 0x180000000. Its low 32 bits are 0x80000000, delivered
  // low word first.
  Result r = exec(nullptr, 0x08, {-32768, -32768, -32768});
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ((uint16_t)r.out[0], 0x0000);
  EXPECT_EQ((uint16_t)r.out[1], 0x8000);
  std::mt19937 rng(20);
  for (int i = 0; i < 10000; ++i) {
    Result p = exec(nullptr, 0x20, {(int16_t)rng(), (int16_t)rng()});
    ASSERT_EQ(p.ok, 1);
    ASSERT_EQ(p.out[0] & 1, 1);
  }
}

TEST(Dsp1Math, ProjectionSetUpAndItsReaders) {
  Dsp1Projection p{};
  // Before any 0x02 the readers refuse.
  EXPECT_EQ(exec(&p, 0x06, {1, 2, 3}).ok, 0);
  EXPECT_EQ(exec(&p, 0x0A, {1}).ok, 0);
  // 0x3800 in the last word is the largest angle that is accepted; the refused set-up further down
  // differs from this one only by using 0x3801.
  Result ok = exec(&p, 0x02, {0, 0, 0x1000, 0x200, 0x100, 0x40, 0x3800});
  EXPECT_EQ(ok.ok, 1);
  EXPECT_EQ(ok.count, 4);
  EXPECT_EQ(p.valid, 1);
  EXPECT_EQ(exec(&p, 0x06, {1, 2, 3}).ok, 1);
  EXPECT_EQ(exec(&p, 0x0A, {1}).ok, 1);
  // An angle out of range refuses and leaves the state invalid.
  Result bad = exec(&p, 0x02, {0, 0, 0x1000, 0x200, 0x100, 0x40, 0x3801});
  EXPECT_EQ(bad.ok, 0);
  EXPECT_EQ(bad.count, 0);
  EXPECT_EQ(p.valid, 0);
  EXPECT_EQ(exec(&p, 0x06, {1, 2, 3}).ok, 0);
  // Without a projection state the three always refuse.
  int16_t in[7] = {0, 0, 0x1000, 0x200, 0x100, 0x40, 0x100}, out[4];
  int n = -1;
  // The angle 0x100 is in range, so the refusal comes from the lack of a state and not from the
  // inputs. 0x00 needs no state and succeeds through the same entry point.
  EXPECT_EQ(dsp1_run_command(0x02, in, 7, out, 4, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(dsp1_run_command(0x06, in, 3, out, 4, &n), 0);
  EXPECT_EQ(dsp1_run_command(0x0A, in, 1, out, 4, &n), 0);
  EXPECT_EQ(dsp1_run_command(0x00, in, 2, out, 4, &n), 1);
  EXPECT_EQ(n, 1);
}

TEST(Dsp1Math, RefusalsLeaveNoOutputs) {
  int16_t in[7] = {1, 2, 3, 4, 5, 6, 7}, out[4];
  struct Case {
    const char* what;
    uint8_t command;
    const int16_t* in;
    int count;
    int16_t* out;
    int capacity;
  } cases[] = {
      {"unknown", 0x01, in, 0, out, 4},         {"too few inputs", 0x00, in, 1, out, 4},
      {"too many inputs", 0x00, in, 3, out, 4}, {"short capacity", 0x04, in, 2, out, 1},
      {"no inputs", 0x00, nullptr, 2, out, 4},  {"no outputs", 0x00, in, 2, nullptr, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from -1 shows that the refusal itself writes the 0.
    int n = -1;
    EXPECT_EQ(dsp1_run_command(c.command, c.in, c.count, c.out, c.capacity, &n), 0);
    EXPECT_EQ(n, 0);
  }
  // 0x80 has neither inputs nor outputs: null pointers are fine.
  int n = -1;
  EXPECT_EQ(dsp1_run_command(0x80, nullptr, 0, nullptr, 0, &n), 1);
  EXPECT_EQ(n, 0);
}

TEST(Dsp1Math, CommandTableHasExactlyTwelveBytes) {
  struct Row {
    int command, in, out;
  } rows[] = {{0x00, 2, 1}, {0x20, 2, 1}, {0x02, 7, 4}, {0x04, 2, 2}, {0x06, 3, 3}, {0x08, 3, 2},
              {0x0A, 1, 4}, {0x0C, 3, 2}, {0x10, 2, 2}, {0x18, 4, 1}, {0x28, 3, 1}, {0x80, 0, 0}};
  int known = 0;
  // Walking all 256 bytes also proves that the unlisted ones are rejected, which a loop over the
  // rows alone would miss.
  for (int c = 0; c < 256; ++c) {
    int in = -1, out = -1;
    const int hit = dsp1_command_sizes((uint8_t)c, &in, &out);
    known += hit;
    bool listed = false;
    for (const Row& r : rows) {
      if (r.command != c) continue;
      listed = true;
      EXPECT_EQ(in, r.in) << c;
      EXPECT_EQ(out, r.out) << c;
    }
    EXPECT_EQ(hit, listed ? 1 : 0) << c;
  }
  EXPECT_EQ(known, 12);
  EXPECT_EQ(dsp1_command_sizes(0x02, nullptr, nullptr), 1);
}

// Every command against the second transcription, 100,000 random inputs
// each; the projection commands as set-up-then-use sequences.
TEST(Dsp1Math, AgreesWithTheSecondTranscription) {
  std::mt19937 rng(101);
  auto word = [&] {
    // Mostly uniform, sometimes the extremes and small values.
    switch (rng() % 8) {
      case 0: return (int16_t)(rng() % 2 ? 32767 : -32768);
      case 1: return (int16_t)((int)(rng() % 64) - 32);
      default: return (int16_t)rng();
    }
  };
  const uint8_t plain[] = {0x00, 0x20, 0x04, 0x08, 0x0C, 0x10, 0x18, 0x28, 0x80};
  for (uint8_t c : plain) {
    int in = 0;
    dsp1_command_sizes(c, &in, nullptr);
    for (int i = 0; i < 100000; ++i) {
      std::vector<int16_t> w(in);
      std::vector<int> wr(in);
      // Both sides get the same word, as 16 bits for the code under test and as int for the
      // reference.
      for (int k = 0; k < in; ++k) wr[k] = w[k] = word();
      Result r = exec(nullptr, c, w);
      std::vector<int> expect;
      const bool ok = dsp1ref::run(nullptr, c, wr, expect);
      ASSERT_EQ(r.ok, ok ? 1 : 0) << "command " << (int)c << " case " << i;
      // Refused cases are compared here too, as empty against empty: exec drops the words on a
      // refusal, and run clears its list before it starts.
      ASSERT_EQ(r.out, std::vector<int16_t>(expect.begin(), expect.end()))
          << "command " << (int)c << " case " << i;
    }
  }
  Dsp1Projection p{};
  dsp1ref::Projection q;
  for (int i = 0; i < 100000; ++i) {
    std::vector<int16_t> w(7);
    for (auto& v : w) v = word();
    // Three draws in four replace the angle with one from -0x3800 to 0x3800 inclusive, the
    // accepted range. The rest keep the raw word, which is often outside it, so refusals and the
    // reads that follow them are covered as well.
    if (rng() % 4) w[6] = (int16_t)((int)(rng() % 0x7001) - 0x3800);
    Result r = exec(&p, 0x02, w);
    std::vector<int> expect;
    bool ok = dsp1ref::run(&q, 0x02, std::vector<int>(w.begin(), w.end()), expect);
    ASSERT_EQ(r.ok, ok ? 1 : 0) << i;
    ASSERT_EQ(r.out, std::vector<int16_t>(expect.begin(), expect.end())) << "0x02 case " << i;
    // The reference leaves a refused 0x02 before writing any of these words, so after a refusal
    // both sides must still hold equal values from earlier.
    for (int k = 0; k < 18; ++k) ASSERT_EQ(p.p[k], q.p[k]) << "P" << k << " case " << i;
    for (int use = 0; use < 3; ++use) {
      const uint8_t c = rng() % 2 ? 0x06 : 0x0A;
      std::vector<int16_t> u(c == 0x06 ? 3 : 1);
      for (auto& v : u) v = word();
      Result ur = exec(&p, c, u);
      ok = dsp1ref::run(&q, c, std::vector<int>(u.begin(), u.end()), expect);
      ASSERT_EQ(ur.ok, ok ? 1 : 0) << i;
      ASSERT_EQ(ur.out, std::vector<int16_t>(expect.begin(), expect.end()))
          << "command " << (int)c << " case " << i;
    }
  }
}

}  // namespace
