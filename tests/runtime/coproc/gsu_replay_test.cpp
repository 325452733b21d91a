// The replay modes: the widescreen replay's configuration, trigger and
// picture, the shadow run and the copy run, and that none of them moves the
// real GSU.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/coproc/gsu/gsu_replay.h"
#include "tests/runtime/coproc/gsu_chip.h"
#include "tests/runtime/coproc/gsu_plot_reference.h"

namespace {

// Byte offsets into game-pak RAM of three little-endian words. The 4 bpp, 192-line screen takes 32
// columns x 24 characters x 32 bytes = 0x6000 bytes from 0, so these words lie past it and
// plotting the picture cannot change them. The trigger PC is also 0x8000, but that is a program
// address.
constexpr uint16_t kOrigin = 0x8000, kLast = 0x8002, kClear = 0x8004;
const GsuScreen kScreen{4, 2, false, 0};  // 4 bpp, 192 lines, base 0

void put16(GsuChip& c, uint16_t at, uint16_t v) {
  c.ram[at] = (uint8_t)v;
  c.ram[at + 1] = (uint8_t)(v >> 8);
}

// Inverse of gsu_reference_plot for one pixel: it gathers bit 7 - x % 8 from each plane. For (10,
// 3) the character is 24, at byte 768; the planes are bytes 774, 775, 790 and 791, and the pixel
// is bit 5 of each.
uint8_t pixel(const std::vector<uint8_t>& ram, unsigned x, unsigned y) {
  const uint32_t character = gsu_reference_character(kScreen, x, y) * 8u * kScreen.planes;
  uint8_t v = 0;
  for (unsigned i = 0; i < kScreen.planes; i++)
    v |= (uint8_t)(((ram[character + (i >> 1) * 16 + (y % 8) * 2 + (i & 1)] >> (7 - x % 8)) & 1) << i);
  return v;
}

// Backdrop colour, 0 to 15 so that it fits four planes. Neighbours differ by 5 across and by 3
// down, modulo 16, so a picture one column or row out of place does not match.
uint8_t known(unsigned x, unsigned y) { return (uint8_t)((x * 5 + y * 3) & 15); }

// Rows 0-95, columns 0 to the last-column word, colour ((x - origin) & 7) + 1
// with `high` as its high nibble; RPIX flushes the caches before STOP.
std::vector<std::string> frame_program(int high) {
  // R1 is not stepped in the column loop because PLOT advances it; the loop runs while last - R1
  // is not negative, so the last column is drawn too. The NOP after each branch fills the slot
  // that the GSU executes whether or not it branches. For x = 13 and origin 0 the colour is (13 &
  // 7) + 1 = 6. It is never 0, so no pixel is lost to transparency.
  return {"lm r3,($8000)", "lm r4,($8002)", "iwt r5,#" + std::to_string(high), "ibt r2,#0", "row:", "ibt r1,#0",
          "col:", "move r0,r1", "sub r3", "and #7", "add #1", "or r5", "color", "plot", "move r0,r4", "sub r1",
          "bge col", "nop", "inc r2", "ibt r0,#96", "sub r2", "bne row", "nop", "rpix", "stop", "nop"};
}

// Stops when the origin word is 0, loops for ever otherwise.
const std::vector<std::string> kStopsOnZeroOrigin = {"lm r0,($8000)", "sub #0", "beq done", "nop", "forever:",
                                                     "bra forever",   "nop",    "done:",    "stop", "nop"};

// Builds a chip with the backdrop on all 192 rows and the frame program loaded. The program
// redraws rows 0-95, so rows 96-191 keep the backdrop. The replay mode is set here, but the extra
// columns are not: a widescreen caller still has to call configure.
std::unique_ptr<GsuChip> frame_chip(uint32_t mode, uint8_t por, int high) {
  auto c = std::make_unique<GsuChip>();
  std::vector<GsuPixel> picture;
  for (unsigned y = 0; y < 192; y++)
    for (unsigned x = 0; x < 256; x++) picture.push_back({(uint8_t)x, (uint8_t)y, known(x, y)});
  gsu_reference_plot(c->ram, kScreen, picture);
  put16(*c, kOrigin, 0);
  put16(*c, kLast, 255);
  put16(*c, kClear, 0x5555);
  // Must agree with kScreen: the low bits 1 select four planes, and bit 5 is the upper half of the
  // split height code, giving 2 for 192 lines.
  c->g->r.scmr = 0x21;
  c->g->r.por = por;
  c->load(frame_program(high));
  gsu_set_replay_mode(c->g, mode);
  return c;
}

// The trigger is bank 1, PC 0x8000. The extra is the number of columns added on each side, so 32
// makes a 256-column frame 320 wide.
void configure(GsuChip& c, uint16_t extra = 32, uint16_t rows = 192) {
  gsu_wide_configure(c.g, extra, 1, 0x8000, kOrigin, kLast, rows);
}

// Folds RAM into one number, so a mismatch prints two integers and not two whole buffers. The
// order of the bytes matters; equal buffers give equal hashes, while different ones could in
// principle collide.
uint64_t hash(const std::vector<uint8_t>& v) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
  return h;
}

TEST(GsuReplayConfig, StoresLimitsAndClearsWhatItShould) {
  GsuChip c;
  gsu_set_replay_mode(c.g, GSU_REPLAY_WIDESCREEN);
  gsu_wide_configure(c.g, 300, 1, 0x8000, kOrigin, kLast, 200);
  // The request for 300 extra columns and 200 rows is cut to the limits of 288 and 192, not
  // refused.
  EXPECT_EQ(c.g->wide.extra, 288);
  EXPECT_EQ(c.g->wide.rows, 192);
  ASSERT_NE(c.g->wideBuffers, nullptr);
  // The flags are set by hand, so the checks below show which calls clear them without a replay
  // having to run.
  c.g->wide.frameReady = c.g->wide.done = c.g->wide.snapshotTaken = 1;
  // 288 is the extra as stored after the cut, so this counts as no change.
  configure(c, 288);
  EXPECT_EQ(c.g->wide.frameReady, 1) << "the same extra keeps the frame";
  configure(c, 40);
  EXPECT_EQ(c.g->wide.frameReady, 0);
  EXPECT_EQ(c.g->wide.done, 0);
  c.g->wide.snapshotTaken = c.g->wide.requested = 1;
  // An extra of 0 drops a snapshot or request in progress, yet the trigger, the offsets and the
  // rows are still stored.
  gsu_wide_configure(c.g, 0, 2, 0x9000, 0x10, 0x12, 100);
  EXPECT_EQ(c.g->wide.extra, 0);
  EXPECT_EQ(c.g->wide.snapshotTaken | c.g->wide.requested, 0);
  EXPECT_EQ(c.g->wide.triggerBank, 2);
  EXPECT_EQ(c.g->wide.triggerPc, 0x9000);
  EXPECT_EQ(c.g->wide.originOffset, 0x10);
  EXPECT_EQ(c.g->wide.lastColumnOffset, 0x12);
  EXPECT_EQ(c.g->wide.rows, 100);

  // Offsets the trigger could not read whole are refused; 16-bit offsets
  // reach the end of RAM only when it is small, so this chip's is shrunk.
  GsuChip small;
  // With 0x100 bytes the valid offsets are 0 to 0xFF. A word at 0xFF would need byte 0x100 and is
  // refused, for the origin and for the last column alike; a word at 0xFE uses 0xFE and 0xFF and
  // fits.
  small.g->ramSize = 0x100;
  small.g->ramMask = 0xFF;
  gsu_set_replay_mode(small.g, GSU_REPLAY_WIDESCREEN);
  gsu_wide_configure(small.g, 32, 1, 0x8000, 0xFF, 0x10, 192);
  EXPECT_EQ(small.g->wide.extra, 0);
  gsu_wide_configure(small.g, 32, 1, 0x8000, 0x10, 0xFF, 192);
  EXPECT_EQ(small.g->wide.extra, 0);
  gsu_wide_configure(small.g, 32, 1, 0x8000, 0xFE, 0x10, 192);
  EXPECT_EQ(small.g->wide.extra, 32) << "the last word of RAM is inside";

  gsu_set_replay_mode(c.g, GSU_REPLAY_OFF);
  gsu_wide_configure(c.g, 32, 1, 0x8000, kOrigin, kLast, 192);
  EXPECT_EQ(c.g->wide.extra, 0) << "only in widescreen mode";
}

TEST(GsuReplayConfig, ModeChangesClearTheFieldsAndTheShadowFlags) {
  GsuChip c;
  gsu_set_replay_mode(c.g, GSU_REPLAY_WIDESCREEN);
  configure(c);
  const uint16_t list[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Ten offsets are offered and eight are kept, in order, so the last entry kept is the value 8.
  gsu_wide_set_clear_list(c.g, list, 10);
  EXPECT_EQ(c.g->wide.clearCount, 8);
  EXPECT_EQ(c.g->wide.clear[7], 8);
  gsu_wide_set_clear_list(c.g, nullptr, 3);
  EXPECT_EQ(c.g->wide.clearCount, 0);
  // Fills the list again, as the null list has just emptied it; otherwise the zero check after the
  // mode change would prove nothing about clearCount.
  gsu_wide_set_clear_list(c.g, list, 2);
  c.g->wide.frameReady = 1;
  gsu_set_replay_mode(c.g, GSU_REPLAY_WIDESCREEN);
  EXPECT_EQ(c.g->wide.extra, 32) << "the same mode changes nothing";
  EXPECT_EQ(c.g->wide.frameReady, 1);
  // 7 is not a known mode and is taken as off.
  gsu_set_replay_mode(c.g, 7);
  EXPECT_EQ(gsu_replay_mode(c.g), (uint32_t)GSU_REPLAY_OFF);
  // The OR is 0 only if each of the five fields is 0.
  EXPECT_EQ(c.g->wide.extra | c.g->wide.width | c.g->wide.rows | c.g->wide.clearCount | c.g->wide.frameReady, 0);

  gsu_set_replay_mode(c.g, GSU_REPLAY_SHADOW);
  // The done callback may be null. The lambda captures nothing, so it converts to a plain function
  // pointer.
  ASSERT_TRUE(gsu_set_shadow_run(c.g, 1, 0x8000, [](void*, SuperFx*) -> uint8_t { return 1; }, nullptr, nullptr));
  c.g->shadow->pending = c.g->shadow->requested = 1;
  gsu_set_replay_mode(c.g, GSU_REPLAY_WIDESCREEN);
  EXPECT_EQ(c.g->shadow->pending | c.g->shadow->requested, 0);
  EXPECT_FALSE(gsu_set_shadow_run(c.g, 1, 0x8000, nullptr, nullptr, nullptr)) << "only in shadow mode";
}

int g_fail_at, g_calls;
// Fails the call whose number is g_fail_at and passes the others to malloc. Both globals must be
// set before the allocator is installed.
void* failing_alloc(size_t n) { return ++g_calls == g_fail_at ? nullptr : malloc(n); }

TEST(GsuReplayConfig, AFailedAllocationFreesEverything) {
  // Each pass fails one later allocation, so the clean-up is tried with 0 to 6 blocks already
  // held. The seventh pass relies on configure asking for at least seven blocks: with fewer,
  // nothing would fail and extra would be 32.
  for (int at = 1; at <= 7; at++) {
    SCOPED_TRACE(at);
    GsuChip c;
    gsu_set_replay_mode(c.g, GSU_REPLAY_WIDESCREEN);
    g_calls = 0;
    g_fail_at = at;
    gsu_set_allocator(failing_alloc);
    configure(c);
    // Null puts the default allocator back before the chip is destroyed and before the next pass
    // creates one.
    gsu_set_allocator(nullptr);
    EXPECT_EQ(c.g->wide.extra, 0);
    EXPECT_EQ(c.g->wideBuffers, nullptr);  // and LeakSanitizer sees nothing left behind
  }
}

TEST(GsuReplayTrigger, TakesASnapshotOnlyForAFittingFrameAtTheTrigger) {
  // A frame fits if the origin is not past the last column and last + 1 + 2 x extra is at most
  // 800. So 735 with 32 a side gives exactly 800 and is taken, 736 gives 801 and 700 with 60 gives
  // 821; both are refused. Origin 10 with last 10 is a frame one column wide and still counts. The
  // final case fits but starts at another PC.
  struct Case {
    uint16_t origin, last, extra, pc;
    bool taken;
  } cases[] = {
      {0, 255, 32, 0x8000, true},   {10, 10, 32, 0x8000, true},   {11, 10, 32, 0x8000, false},
      {0, 700, 60, 0x8000, false},  {0, 799 - 64, 32, 0x8000, true}, {0, 800 - 64, 32, 0x8000, false},
      {0, 255, 32, 0x8010, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.origin << " " << k.last << " " << k.extra << " " << k.pc);
    GsuChip c;
    c.load({"stop", "nop"}, k.pc);
    put16(c, kOrigin, k.origin);
    put16(c, kLast, k.last);
    gsu_set_replay_mode(c.g, GSU_REPLAY_WIDESCREEN);
    configure(c, k.extra);
    c.start(k.pc);
    // The snapshot is taken by the start itself, before the program has run to its STOP.
    EXPECT_EQ(c.g->wide.snapshotTaken, k.taken ? 1 : 0);
    if (k.taken) {
      EXPECT_EQ(c.g->wide.width, k.last + 1 + 2 * k.extra);
    }
    c.finish();
    // STOP turns the snapshot into a request, and the replay waits for the next gsu_run. Until
    // then done stays 0, which is why the test has to run the chip a little further.
    EXPECT_EQ(c.g->wide.snapshotTaken, 0);
    EXPECT_EQ(c.g->wide.requested, k.taken ? 1 : 0) << "STOP asks for the replay";
    EXPECT_EQ(c.g->wide.done, 0);
    gsu_run(c.g, c.g->r.lastClock + 60);
    EXPECT_EQ(c.g->wide.requested, 0);
    EXPECT_EQ(c.g->wide.done, k.taken ? 1 : 0) << "served after the step";
  }
}

TEST(GsuReplayTrigger, AWiderExtraBeforeTheStopIsNotReplayed) {
  GsuChip c;
  c.load({"stop", "nop"});
  put16(c, kOrigin, 0);
  // 735 + 1 + 64 = 800, so the snapshot fills the widest frame exactly and any larger extra is too
  // much for it.
  put16(c, kLast, 799 - 64);
  gsu_set_replay_mode(c.g, GSU_REPLAY_WIDESCREEN);
  configure(c, 32);
  c.start();
  ASSERT_EQ(c.g->wide.snapshotTaken, 1);
  configure(c, 288);  // the snapshot's 800 columns cannot hold 288 more a side
  c.finish();
  gsu_run(c.g, c.g->r.lastClock + 600);
  EXPECT_EQ(c.g->wide.requested, 0);
  EXPECT_EQ(c.g->wide.done, 0);
}

// A global because the hook is registered with a null user pointer; it is reset before each chip
// runs.
int g_hook_calls;
void count_hook(SuperFx*, uint32_t, void*) { g_hook_calls++; }

TEST(GsuReplay, RedrawsTheFrameWiderAndLeavesTheRealGsuAlone) {
  for (uint8_t por : {0, 2}) {
    SCOPED_TRACE(testing::Message() << "plot option " << (int)por);
    // Dithering takes the colour from one of two nibbles, so the dithered pass needs a high nibble
    // too: 0xA. Without dithering the four planes hold only the low nibble, and the high one is
    // left 0.
    const int high = por ? 0xA0 : 0;
    auto c = frame_chip(GSU_REPLAY_WIDESCREEN, por, high);
    // The twin runs the same program with replays off and gives the baseline for RAM, registers,
    // hook calls and the run log.
    auto twin = frame_chip(GSU_REPLAY_OFF, por, high);
    configure(*c);
    const uint16_t clear = kClear;
    gsu_wide_set_clear_list(c->g, &clear, 1);
    // Replay copies carry no PC hooks: the hook fires as often as in a run
    // without the replay.
    gsu_set_pc_hook(c->g, 0x018000 + 6, count_hook, nullptr);
    gsu_set_pc_hook(twin->g, 0x018000 + 6, count_hook, nullptr);
    GsuRunLogEntry logs[2][1];
    int hooks[2];
    GsuChip* chips[2] = {c.get(), twin.get()};
    // Both chips are driven to the same clock targets, since the clock and budget are part of the
    // register block compared below. The log must hold exactly one run, so the replay may not add
    // an entry of its own.
    for (int i = 0; i < 2; i++) {
      g_hook_calls = 0;
      gsu_run(chips[i]->g, 6000);
      chips[i]->start();
      gsu_run(chips[i]->g, 50000000);
      ASSERT_FALSE(gsu_is_running(chips[i]->g));
      ASSERT_EQ(gsu_copy_run_log(logs[i], 1), 1);
      hooks[i] = g_hook_calls;
    }
    ASSERT_EQ(c->g->wide.done, 1);
    EXPECT_EQ(hooks[0], hooks[1]);
    EXPECT_GT(hooks[0], 0);
    EXPECT_EQ(hash(c->ram), hash(twin->ram));
    EXPECT_EQ(memcmp(&c->g->r, &twin->g->r, sizeof c->g->r), 0) << "block, budget and clock";
    EXPECT_EQ(logs[0][0].startMaster, logs[1][0].startMaster);
    EXPECT_EQ(logs[0][0].stopMaster, logs[1][0].stopMaster);
    EXPECT_EQ(c->ram16(kClear), 0x5555) << "cleared only in the replay's RAM";

    const uint8_t* colour = c->g->wideBuffers->backColour;
    const uint8_t* coverage = c->g->wideBuffers->backCoverage;
    ASSERT_EQ(c->g->wide.width, 320);
    for (unsigned y = 0; y < 192; y++)
      for (unsigned x = 0; x < 320; x++) {
        // The replay buffers hold one byte per pixel, row after row, 320 to a row: 255 + 1 + 2 x
        // 32.
        const unsigned i = y * 320 + x;
        if (y >= 96) {
          // The program never draws these rows. Their middle 256 columns show the backdrop from
          // RAM, moved right by 32, and the margins are 0. Coverage stays 0 because it marks only
          // what the replay plotted.
          const uint8_t want = (x >= 32 && x < 288) ? known(x - 32, y) : 0;
          ASSERT_EQ(colour[i], want) << x << "," << y;
          ASSERT_EQ(coverage[i], 0) << x << "," << y;
          continue;
        }
        ASSERT_EQ(coverage[i], 1) << x << "," << y;
        // In the left margin x - 32 wraps round as unsigned, but 2^32 is a multiple of 8, so the
        // low three bits stay right: x = 0 gives 1. For x = 45 the sum is (13 & 7) + 1 = 6, or
        // 0xA6 with the high nibble.
        uint8_t want = (uint8_t)((((x - 32) & 7) + 1) | high);
        // An odd XOR of column and row picks the high nibble. With 0xA6 at x = 45, row 2 gives 13
        // ^ 2 = 15 and so 10, while row 3 gives 14 and so 6.
        if (por) want = ((x - 32) ^ y) & 1 ? want >> 4 : want & 15;
        ASSERT_EQ(colour[i], want) << x << "," << y;
        if (x >= 32 && x < 288) {
          // Checks the shared columns against the pixels the real GSU left in RAM, not just
          // against the formula above.
          ASSERT_EQ(colour[i], pixel(c->ram, x - 32, y)) << x << "," << y;
        }
      }
  }
}

TEST(GsuReplay, ClearListWordsReadZeroInTheReplay) {
  GsuChip c;
  put16(c, kOrigin, 0);
  put16(c, kLast, 255);
  // The word is 5 for the real run, which plots in colour 5. The replay reads 0 from its own copy,
  // so its PLOT draws nothing.
  put16(c, kClear, 5);
  c.g->r.scmr = 0x21;
  // Plots (40, 3) in the colour the clear-list word holds.
  c.load({"lm r0,($8004)", "color", "ibt r1,#40", "ibt r2,#3", "plot", "rpix", "stop", "nop"});
  gsu_set_replay_mode(c.g, GSU_REPLAY_WIDESCREEN);
  configure(c);
  const uint16_t clear = kClear;
  gsu_wide_set_clear_list(c.g, &clear, 1);
  c.start();
  gsu_run(c.g, 1000000);
  ASSERT_EQ(c.g->wide.done, 1);
  EXPECT_EQ(pixel(c.ram, 40, 3), 5) << "the real run drew in the word's colour";
  // A plotted x is a column of the wide buffer as it stands, so the pixel is looked up at 40, not
  // at 40 + 32.
  EXPECT_EQ(c.g->wideBuffers->backCoverage[3 * 320 + 40], 0) << "colour 0 is transparent";
}

TEST(GsuReplay, PresentHandsOverTheFrontBuffers) {
  auto c = frame_chip(GSU_REPLAY_WIDESCREEN, 0, 0);
  configure(*c);
  const uint8_t* colour = nullptr;
  const uint8_t* coverage = nullptr;
  uint16_t width = 0;
  uint8_t rows = 0;
  gsu_wide_present(c->g);
  EXPECT_EQ(gsu_wide_frame(c->g, &colour, &coverage, &width, &rows), 0) << "no replay yet";
  c->start();
  gsu_run(c->g, 50000000);
  ASSERT_EQ(c->g->wide.done, 1);
  EXPECT_EQ(gsu_wide_frame(c->g, &colour, &coverage, &width, &rows), 0) << "not presented";
  // The pointers are kept from before the call to show that presenting swaps the buffers and
  // copies nothing.
  const uint8_t* back = c->g->wideBuffers->backColour;
  const uint8_t* front = c->g->wideBuffers->frontColour;
  gsu_wide_present(c->g);
  ASSERT_EQ(gsu_wide_frame(c->g, &colour, &coverage, &width, &rows), 1);
  EXPECT_EQ(colour, back);
  EXPECT_EQ(coverage[0], 1);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(rows, 192);
  // Without a new replay a second present must change nothing: another swap would bring the older
  // buffer back to the front.
  gsu_wide_present(c->g);
  EXPECT_EQ(c->g->wideBuffers->frontColour, back) << "no new replay, no swap";
  EXPECT_EQ(c->g->wideBuffers->backColour, front);
  // Each output pointer may be null when the caller only wants to know whether a frame exists.
  EXPECT_EQ(gsu_wide_frame(c->g, nullptr, nullptr, nullptr, nullptr), 1);
  gsu_set_replay_mode(c->g, GSU_REPLAY_OFF);
  EXPECT_EQ(gsu_wide_frame(c->g, &colour, &coverage, &width, &rows), 0);
}

TEST(GsuReplay, AReplayPastTheGuardSaysSoOncePerOverrun) {
  GsuChip c;
  // The real run reads 0 and stops. The replay works from an origin word that is no longer 0, so
  // the same program loops until the guard ends it.
  put16(c, kOrigin, 0);
  put16(c, kLast, 100);
  c.load(kStopsOnZeroOrigin);
  gsu_set_replay_mode(c.g, GSU_REPLAY_WIDESCREEN);
  configure(c);
  testing::internal::CaptureStderr();
  // Two overruns in a row must give two messages: the first may not silence the second, and
  // neither may mark a frame as done.
  for (int i = 0; i < 2; i++) {
    c.start();
    gsu_run(c.g, c.g->r.lastClock + 100000);
    EXPECT_FALSE(gsu_is_running(c.g));
    EXPECT_EQ(c.g->wide.done, 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[superfx] widescreen replay exceeded guard\n[superfx] widescreen replay exceeded guard\n");
}

// Stores 2 x the origin word at $8010 and stops; loops while the word is not 0
// is kStopsOnZeroOrigin's job, this one always stops.
const std::vector<std::string> kDoubleOrigin = {"lm r0,($8000)", "add r0", "sm ($8010),r0", "stop", "nop"};

// Passed as the user pointer to both callbacks. The chip keeps its address, so a probe has to stay
// alive as long as shadow runs can happen.
struct ShadowProbe {
  uint8_t answer = 1;
  uint16_t poke = 0;  // written into the shadow's origin word by prepare
  int prepared = 0, done = 0;
  GsuShadow* seen = nullptr;
  uint16_t result = 0;
};

// Called at the trigger, before the real program runs on. It writes to the shadow's RAM and not to
// the real one, so from here the two runs can differ; an answer of 0 cancels the shadow run.
uint8_t probe_prepare(void* user, SuperFx* real) {
  auto* p = (ShadowProbe*)user;
  p->prepared++;
  real->shadow->ram[kOrigin] = (uint8_t)p->poke;
  real->shadow->ram[kOrigin + 1] = (uint8_t)(p->poke >> 8);
  return p->answer;
}

// The shadow is null when the copy did not stop in time, so it is tested before its RAM is read;
// result then keeps its old value.
void probe_done(void* user, GsuShadow* shadow) {
  auto* p = (ShadowProbe*)user;
  p->done++;
  p->seen = shadow;
  if (shadow) p->result = (uint16_t)(shadow->ram[0x8010] | shadow->ram[0x8011] << 8);
}

// The mode has to be set first, because gsu_set_shadow_run is refused outside shadow mode.
std::unique_ptr<GsuChip> shadow_chip(const std::vector<std::string>& program, ShadowProbe& probe) {
  auto c = std::make_unique<GsuChip>();
  put16(*c, kOrigin, 0);
  c->load(program);
  gsu_set_replay_mode(c->g, GSU_REPLAY_SHADOW);
  EXPECT_TRUE(gsu_set_shadow_run(c->g, 1, 0x8000, probe_prepare, probe_done, &probe));
  return c;
}

TEST(GsuShadow, RunsTheCopyAfterTheRealStop) {
  ShadowProbe probe;
  // The shadow doubles 21 to 42 while the real run doubles 0 to 0, so the word at $8010 shows
  // which RAM a result went to.
  probe.poke = 21;
  auto c = shadow_chip(kDoubleOrigin, probe);
  GsuChip twin;  // the same program without a shadow
  put16(twin, kOrigin, 0);
  twin.load(kDoubleOrigin);
  c->start();
  EXPECT_EQ(probe.prepared, 1);
  EXPECT_EQ(c->g->shadow->pending, 1);
  c->finish();
  twin.start();
  twin.finish();
  EXPECT_EQ(c->g->shadow->requested, 1);
  EXPECT_EQ(probe.done, 0);
  // One target for both chips: the block compared below contains the clock and the budget, which
  // would differ if one chip had been run further.
  const uint64_t clock = c->g->r.lastClock + 600;
  gsu_run(c->g, clock);
  gsu_run(twin.g, clock);
  EXPECT_EQ(probe.done, 1);
  EXPECT_EQ(probe.seen, c->g->shadow);
  EXPECT_EQ(probe.result, 42) << "the shadow's RAM copy holds its results";
  EXPECT_EQ(c->ram16(0x8010), 0) << "and the real RAM its own";
  // The copy has no replay mode and no hooks of its own, so running it neither asks for another
  // replay nor calls the host's hooks a second time.
  EXPECT_EQ(c->g->shadow->gsu.replayMode, (uint32_t)GSU_REPLAY_OFF);
  EXPECT_EQ(c->g->shadow->gsu.hooks, nullptr);
  EXPECT_EQ(memcmp(&c->g->r, &twin.g->r, sizeof c->g->r), 0) << "nothing charged for the shadow";
  EXPECT_EQ(hash(c->ram), hash(twin.ram));
  gsu_run(c->g, clock + 600);
  EXPECT_EQ(probe.done, 1) << "served once";
}

TEST(GsuShadow, APrepareAnsweringZeroOrAChangedSettingMeansNoRun) {
  for (int variant = 0; variant < 2; variant++) {
    SCOPED_TRACE(variant);
    // Variant 0 declines in prepare; variant 1 accepts, then moves the trigger while the run is
    // pending, which drops it. Prepare has been called once in both, and done is never called.
    ShadowProbe probe;
    probe.answer = variant == 0 ? 0 : 1;
    auto c = shadow_chip(kDoubleOrigin, probe);
    c->start();
    if (variant == 1) {
      ASSERT_TRUE(gsu_set_shadow_run(c->g, 1, 0x9000, probe_prepare, probe_done, &probe));
      EXPECT_EQ(c->g->shadow->pending, 0);
    }
    c->finish();
    gsu_run(c->g, c->g->r.lastClock + 600);
    EXPECT_EQ(probe.prepared, 1);
    EXPECT_EQ(probe.done, 0);
  }
}

TEST(GsuShadow, AShadowThatNeverStopsReportsNull) {
  ShadowProbe probe;
  // The real origin is 0, so the real program branches to its STOP; the shadow reads 1 and stays
  // in the loop. Done is still called once, so the host learns that the run has ended without a
  // result.
  probe.poke = 1;  // the shadow loops where the real program stops
  auto c = shadow_chip(kStopsOnZeroOrigin, probe);
  c->start();
  c->finish();
  gsu_run(c->g, c->g->r.lastClock + 600);
  EXPECT_EQ(probe.done, 1);
  EXPECT_EQ(probe.seen, nullptr);
}

struct CopyHook {
  int calls = 0;
};
void copy_hook(SuperFx* g, uint32_t, void* user) {
  static_cast<CopyHook*>(user)->calls++;
  (void)g;
}

TEST(GsuCopyRun, RefusesWhatItCannotRunSafely) {
  GsuChip c;
  c.load(kDoubleOrigin);
  // Shadow mode and a started program are what a copy run needs, so each refusal below comes from
  // the one argument its case spoils.
  gsu_set_replay_mode(c.g, GSU_REPLAY_SHADOW);
  c.start();
  std::vector<uint8_t> ram(GsuChip::kRam);
  auto dst = std::make_unique<SuperFx>();
  CopyHook counter;
  // With a count of 65,536 the list still has a single entry, so the count has to be refused
  // before the list is read.
  const GsuPcHook good{0x018000, copy_hook, &counter}, bad{0x018000, nullptr, nullptr};
  struct Case {
    const char* what;
    SuperFx* g;
    uint8_t* ram;
    SuperFx* dst;
    const GsuPcHook* hooks;
    uint32_t count;
  } cases[] = {
      {"null object", nullptr, ram.data(), dst.get(), nullptr, 0},
      {"null RAM", c.g, nullptr, dst.get(), nullptr, 0},
      {"null destination", c.g, ram.data(), nullptr, nullptr, 0},
      {"the object itself", c.g, ram.data(), c.g, nullptr, 0},
      {"the object's own RAM", c.g, c.ram.data(), dst.get(), nullptr, 0},
      {"65,536 hooks", c.g, ram.data(), dst.get(), &good, 65536},
      {"a count without a list", c.g, ram.data(), dst.get(), nullptr, 1},
      {"a hook without a callback", c.g, ram.data(), dst.get(), &bad, 1},
  };
  for (const Case& k : cases) {
    EXPECT_FALSE(gsu_run_copy_with_hooks(k.g, k.ram, k.dst, k.hooks, k.count)) << k.what;
  }
  // The arguments are all valid here, so the mode alone is the reason for the refusal.
  for (uint32_t mode : {GSU_REPLAY_OFF, GSU_REPLAY_WIDESCREEN}) {
    gsu_set_replay_mode(c.g, mode);
    EXPECT_FALSE(gsu_run_copy(c.g, ram.data(), dst.get())) << "mode " << mode;
  }
  EXPECT_EQ(counter.calls, 0);
  EXPECT_TRUE(gsu_is_running(c.g)) << "the real GSU did not move";
}

TEST(GsuCopyRun, RunsACopyOnItsOwnRamWithItsOwnHooks) {
  GsuChip c;
  put16(c, kOrigin, 5);
  c.load(kDoubleOrigin);
  gsu_set_replay_mode(c.g, GSU_REPLAY_SHADOW);
  CopyHook real_hook;
  gsu_set_pc_hook(c.g, 0x018000, copy_hook, &real_hook);
  c.start();
  // Taken after the start, so the copy begins from the same state as the real GSU. Only its origin
  // differs, 50 against 5, and the copy's result is 50 + 50 = 100.
  std::vector<uint8_t> ram(c.ram);
  ram[kOrigin] = 50;
  const uint64_t real_ram = hash(c.ram);
  const GsuRegs before = c.g->r;
  auto dst = std::make_unique<SuperFx>();
  CopyHook counter;
  const GsuPcHook hook{0xFF018000, copy_hook, &counter};  // masked to 24 bits
  EXPECT_TRUE(gsu_run_copy_with_hooks(c.g, ram.data(), dst.get(), &hook, 1));
  // The copy calls the hook it was given and not the one registered on the real chip, which stays
  // registered for the real run.
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(real_hook.calls, 0);
  EXPECT_EQ(dst->hooks, nullptr) << "the copied hooks are released";
  EXPECT_EQ(dst->hookCount, 0);
  EXPECT_EQ(dst->shadow, nullptr);
  EXPECT_FALSE(gsu_is_running(dst.get()));
  EXPECT_EQ(ram[0x8010], 100);
  EXPECT_EQ(hash(c.ram), real_ram);
  EXPECT_EQ(memcmp(&before, &c.g->r, sizeof before), 0);
  EXPECT_EQ(c.g->hookCount, 1);
  // The same destination object can be used again once its run is over.
  EXPECT_TRUE(gsu_run_copy(c.g, ram.data(), dst.get()));

  GsuChip looping;
  looping.load(kStopsOnZeroOrigin);
  gsu_set_replay_mode(looping.g, GSU_REPLAY_SHADOW);
  looping.start();
  std::vector<uint8_t> other(looping.ram);
  other[kOrigin] = 1;
  EXPECT_FALSE(gsu_run_copy(looping.g, other.data(), dst.get())) << "past the guard";
}

// Under the sanitizers: mode changes, reconfiguration, replays and
// destruction at every stage leave nothing freed twice or leaked.
TEST(GsuReplayLifecycle, ScriptedSequenceIsClean) {
  // Each pass builds a new chip, runs the stages up to stop_at and then destroys it, so
  // destruction is tried after each of the six stages. The stages have no meaning alone: each
  // builds on the state the one before left.
  for (int stop_at = 0; stop_at < 6; stop_at++) {
    SCOPED_TRACE(stop_at);
    auto c = frame_chip(GSU_REPLAY_WIDESCREEN, 0, 0);
    ShadowProbe probe;
    for (int stage = 0; stage <= stop_at; stage++) {
      switch (stage) {
        case 0: configure(*c); break;
        case 1:
          c->start();
          gsu_run(c->g, c->g->r.lastClock + 50000000);
          gsu_wide_present(c->g);
          break;
        case 2:
          // Changes the extra after a frame has been presented, so buffers already in use are
          // replaced, and then resets the chip on top of that.
          configure(*c, 64, 100);
          gsu_reset(c->g);
          EXPECT_EQ(c->g->wide.extra, 64) << "reset keeps extra and buffers";
          EXPECT_NE(c->g->wideBuffers, nullptr);
          break;
        case 3:
          gsu_set_replay_mode(c->g, GSU_REPLAY_SHADOW);
          gsu_set_shadow_run(c->g, 1, 0x8000, probe_prepare, probe_done, &probe);
          // The reset in stage 2 came after the screen mode was first set, so it is written again
          // before the program plots.
          c->g->r.scmr = 0x21;
          c->start();
          gsu_run(c->g, c->g->r.lastClock + 50000000);
          EXPECT_EQ(probe.done, 1);
          break;
        case 4:
          gsu_set_replay_mode(c->g, GSU_REPLAY_WIDESCREEN);
          // The mode changes have cleared the widescreen fields, so they must be configured again
          // before the start can take a snapshot.
          configure(*c, 16);
          c->start();
          break;  // destroyed mid-run with a snapshot taken
        case 5:
          // Carries on from the snapshot of stage 4: the run ends and is given time for its replay
          // before the mode is turned off.
          gsu_run(c->g, c->g->r.lastClock + 50000000);
          gsu_set_replay_mode(c->g, GSU_REPLAY_OFF);
          break;
      }
    }
  }
}

}  // namespace
