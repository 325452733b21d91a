/*
 * Tests native dispatch, RAM guards, resume rows, address mapping and the module registry against
 * small hand-made tables and a fake machine. Bodies record their entry and return distinct values,
 * so a test can tell a native run from the interpreter, whose result the fake supplies. The
 * fixture resets the fake, sets the guard hash, makes the shared module active and puts the CPU in
 * M1X1, in that order, before a test changes anything. The registry tests at the end work without
 * the fixture and share the process-wide registry with it.
 */
#include "runtime/exec/contract/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/runtime/exec/fake_machine.h"

namespace {

// The fixture empties this list but not the PB and kind below, which keep their last values until
// a body that records them runs again.
std::vector<std::string> g_entered;
uint8_t g_entered_pb, g_entered_kind;

// The result 5 differs from the fake interpreter's 9 and the plain return's 0, so the return value
// alone shows which path dispatch_call took.
int32_t body_8230(CpuState* c) {
  g_entered.push_back("8230");
  g_entered_pb = c->pb;
  g_entered_kind = c->entry_kind;
  return 5;
}
int32_t body_9000(CpuState* c) {
  g_entered.push_back("9000");
  g_entered_pb = c->pb;
  g_entered_kind = c->entry_kind;
  return 0;
}
int32_t body_wram(CpuState*) {
  g_entered.push_back("wram");
  return 0;
}

// 32-bit FNV-1a: xor the byte in, then multiply, with unsigned wraparound. It is worked out here
// apart from the code under test, so the guard hash and the expected stderr text do not depend on
// that code.
uint32_t fnv(const uint8_t* p, uint32_t n) {
  uint32_t h = 0x811C9DC5u;
  for (uint32_t i = 0; i < n; i++) h = (h ^ p[i]) * 16777619u;
  return h;
}

// Rows: $00:8230 (M1X1 only), $00:9000 (every variant), $00:A000 (no variant),
// $7E:2000 (work-RAM code, guarded), $7E:3000 (work-RAM code, no guard row).
const DispatchEntry kRows[] = {
    {0x008230, {nullptr, nullptr, nullptr, body_8230}, 0},
    {0x009000, {body_9000, body_9000, body_9000, body_9000}, 3},
    {0x00A000, {nullptr, nullptr, nullptr, nullptr}, 0},
    {0x7E2000, {body_wram, body_wram, body_wram, body_wram}, 0},
    {0x7E3000, {body_wram, body_wram, body_wram, body_wram}, 0},
};
const uint8_t kWramCode[4] = {0xA9, 0x01, 0x60, 0xEA};
// The hash stays 0 until SetUp fills it in. The last row is an end marker whose address lies above
// any 24-bit address, which keeps the rows in ascending order; ram_guard_count includes it.
RamGuardEntry g_guard[2] = {{0x7E2000, 4, 0}, {0xFFFFFFFFu, 0, 0}};

// Modules built here share kRows and g_guard; the remaining fields, resume rows among them, start
// at zero. A test that needs other tables replaces the pointer and its count together.
ProgramModule make_module(const char* id) {
  ProgramModule m{};
  m.id = id;
  m.dispatch = kRows;
  m.dispatch_count = 5;
  m.ram_guard = g_guard;
  m.ram_guard_count = 2;
  return m;
}
ProgramModule g_test_module = make_module("dispatch-test");

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_reset();
    g_guard[0].hash = fnv(kWramCode, 4);
    // A function-local static registers the module once per process, however many tests run.
    // Registering on each SetUp would meet the duplicate id refusal that RegistryRefusals checks.
    static bool registered = program_module_register(&g_test_module);
    ASSERT_TRUE(registered);
    program_module_activate(&g_test_module);
    memcpy(&g_ram[0x2000], kWramCode, 4);
    g_entered.clear();
    native_dispatches = dispatch_misses = 0;
    // M and X select the variant slot as M * 2 + X, so M1X1 is slot 3, the one slot that $00:8230
    // fills.
    g_cpu.flag_m = g_cpu.flag_x = 1;
    g_cpu.flag_e = 0;
  }
  void TearDown() override { program_module_activate(nullptr); }
};

// The search relies on kRows being in ascending address order. Results are compared by pointer, so
// a row with equal contents elsewhere would not pass; the misses probe below, beside and above the
// rows.
TEST_F(DispatchTest, BinarySearchFindsEveryRowAndNothingElse) {
  for (const DispatchEntry& r : kRows) EXPECT_EQ(dispatch_row(r.address), &r);
  for (uint32_t a : {0x000000u, 0x008231u, 0x00822Fu, 0x7E3001u, 0xFFFFFFu})
    EXPECT_EQ(dispatch_row(a), nullptr) << std::hex << a;
  EXPECT_EQ(ram_guard_row(0x7E2000), &g_guard[0]);
  EXPECT_EQ(ram_guard_row(0x7E2001), nullptr);
}

// Rows are found again from what was found lately: the answer follows the
// active tables, and addresses that share a place in that memory (more rows
// than it has places) never take each other's rows.
TEST_F(DispatchTest, RowsFoundAgainFollowTheActiveTables) {
  static std::vector<DispatchEntry> many;
  // The even addresses $01:8000 to $01:9FFE get rows, leaving every odd address between them as a
  // miss. The vector is full before data() is taken, since growing it later could move the rows.
  for (uint32_t i = 0; i < 4096; i++) many.push_back({0x018000u + 2 * i, {body_9000, nullptr, nullptr, nullptr}, 0});
  ProgramModule other = make_module("dispatch-test-many");
  other.dispatch = many.data();
  other.dispatch_count = (uint32_t)many.size();
  for (int pass = 0; pass < 2; pass++) {
    for (const DispatchEntry& r : kRows) EXPECT_EQ(dispatch_row(r.address), &r);
    // On the second pass this address has just been found in the other module, so a remembered row
    // that outlived the switch would show up here.
    EXPECT_EQ(dispatch_row(0x018000), nullptr);
    program_module_activate(&other);
    // The second round asks again after all 4096 rows have been looked up, when places in the
    // memory have been shared and reused.
    for (int round = 0; round < 2; round++)
      for (uint32_t i = 0; i < 4096; i++) {
        ASSERT_EQ(dispatch_row(0x018000u + 2 * i), &many[i]) << i;
        ASSERT_EQ(dispatch_row(0x018001u + 2 * i), nullptr) << i;
      }
    EXPECT_EQ(dispatch_row(0x009000), nullptr);
    dispatch_tables_clear();
    // The other module is still the one last activated, yet its row is gone after the clear;
    // activating a module brings tables back.
    EXPECT_EQ(dispatch_row(0x018000), nullptr);
    program_module_activate(&g_test_module);
  }
}

TEST_F(DispatchTest, DispatchCallBranches) {
  g_cpu.s = 0x01E0;
  // 1. A row with a usable variant: native body, kind 0, PB of the target.
  g_cpu.entry_kind = ENTRY_JSL;
  // entry_kind holds ENTRY_JSL beforehand, so the body seeing ENTRY_DISPATCH proves that the call
  // sets it rather than leaving a fitting value in place.
  EXPECT_EQ(dispatch_call(&g_cpu, 0x008230, 0x01F3, 0x8123), 5);
  EXPECT_EQ(g_entered_kind, ENTRY_DISPATCH);
  EXPECT_EQ(g_entered_pb, 0x00);
  EXPECT_EQ(native_dispatches, 1u);

  // 2. A row without the current variant (M0X0): the interpreter there.
  g_cpu.flag_m = g_cpu.flag_x = 0;
  g_fake->interp_result = 9;
  // M0X0 is slot 0, which is null in this row. The third argument is the fallback S and the fourth
  // the call site; both reach the interpreter.
  EXPECT_EQ(dispatch_call(&g_cpu, 0x008230, 0x01F3, 0x8123), 9);
  ASSERT_EQ(g_fake->calls.size(), 1u);
  EXPECT_EQ(g_fake->calls[0].name, "interp_indirect_goto");
  EXPECT_EQ(g_fake->calls[0].target, 0x008230u);
  EXPECT_EQ(g_fake->calls[0].site, 0x8123u);
  EXPECT_EQ(g_fake->calls[0].extra, 0x01F3u);
  EXPECT_EQ(g_cpu.s, 0x01E0);  // S untouched: the interpreter runs from here
  EXPECT_EQ(dispatch_misses, 1u);

  // 3. No row, no mirror twin: a plain return with the fallback S.
  g_fake->calls.clear();
  // PB starts at a different bank, so the $41 checked below can only come from the target address.
  g_cpu.pb = 0x00;
  EXPECT_EQ(dispatch_call(&g_cpu, 0x418000, 0x01F3, 0x8123), 0);
  EXPECT_EQ(g_cpu.s, 0x01F3);
  EXPECT_EQ(g_cpu.pb, 0x41);
  EXPECT_TRUE(g_fake->calls.empty());

  // 4. A mirror twin: $80:8230 runs $00:8230's body and keeps PB $80.
  g_cpu.flag_m = g_cpu.flag_x = 1;
  uint64_t n = native_dispatches;
  EXPECT_EQ(dispatch_call(&g_cpu, 0x808230, 0x01F3, 0x8123), 5);
  EXPECT_EQ(g_entered_pb, 0x80);
  EXPECT_EQ(native_dispatches, n + 1);
  //    ... a twin without the variant goes to the interpreter at the address asked.
  g_cpu.flag_x = 0;
  g_fake->calls.clear();
  // M1X0 is slot 2, null in the twin's row. The interpreter gets $80:8230, not $00:8230, so the
  // bank the caller asked for is kept.
  EXPECT_EQ(dispatch_call(&g_cpu, 0x808230, 0x01F3, 0x8123), 9);
  ASSERT_EQ(g_fake->calls.size(), 1u);
  EXPECT_EQ(g_fake->calls[0].target, 0x808230u);
  //    ... and with neither row: the plain return.
  g_cpu.s = 0x0100;
  EXPECT_EQ(dispatch_call(&g_cpu, 0x80B000, 0x01F3, 0x8123), 0);
  EXPECT_EQ(g_cpu.s, 0x01F3);
  EXPECT_EQ(g_cpu.pb, 0x80);

  uint64_t d, m;
  dispatch_counts(&d, &m);
  EXPECT_EQ(d, native_dispatches);
  EXPECT_EQ(m, dispatch_misses);
  // Either output may be null; this call only has to return.
  dispatch_counts(nullptr, nullptr);
}

TEST_F(DispatchTest, HasNativeFlagsAndNativeCall) {
  EXPECT_EQ(dispatch_has_native(&g_cpu, 0x808230), 1);
  // The row exists but its slots are null, so finding a row is not enough to count as native.
  EXPECT_EQ(dispatch_has_native(&g_cpu, 0x00A000), 0);
  EXPECT_EQ(dispatch_flags(0x809000), 3);
  EXPECT_EQ(dispatch_flags(0x00B000), 0);
  EXPECT_EQ(dispatch_native_call(&g_cpu, 0x809000, ENTRY_JSL), 0);
  EXPECT_EQ(g_entered_kind, ENTRY_JSL);
  EXPECT_EQ(native_dispatches, 1u);
  // body_9000 also returns 0, so the miss counter, not the result, shows that nothing native ran
  // here.
  EXPECT_EQ(dispatch_native_call(&g_cpu, 0x00A000, ENTRY_JSR), 0);
  EXPECT_EQ(dispatch_misses, 1u);
  EXPECT_EQ(same_target(0x808230, 0x008230), 1);
  // Clearing the top bit of $FE gives $7E, but $7E is work RAM, so these two addresses are not
  // twins.
  EXPECT_EQ(same_target(0x7E2000, 0xFE2000), 0);
  // Without a machine, fast ROM space counts as mirrored.
  fake_reset(EXEC_CART_LOROM, 0x80000, 0, false);
  EXPECT_EQ(mirror_equivalent(0x808000), 1);
  EXPECT_EQ(mirror_equivalent(0xC00000), 0);
  fake_reset(EXEC_CART_HIROM);
  EXPECT_EQ(mirror_equivalent(0xC12345), 1);
  EXPECT_EQ(mirror_equivalent(0xFE0000), 0);
}

// ram_guard_check returns 0 when the live bytes hash to the recorded value and 1 when the native
// body must not run.
TEST_F(DispatchTest, RamGuardRefusesChangedCodeAndSaysSoOnPowersOfTwo) {
  EXPECT_EQ(ram_guard_check(&g_cpu, 0x7E2000), 0);
  EXPECT_EQ(dispatch_call(&g_cpu, 0x7E2000, 0, 0), 0);
  EXPECT_EQ(g_entered.size(), 1u);
  g_ram[0x2002] = 0x6B;  // the game rewrote its routine
  // A marker value: hashing the live bytes must leave the CPU's open bus as it was.
  g_cpu.open_bus = 0x77;
  testing::internal::CaptureStderr();
  // All eight calls refuse, but only refusals 1, 2, 4 and 8 print a line, so a routine that is
  // called often does not flood stderr.
  for (int i = 0; i < 8; i++) EXPECT_EQ(ram_guard_check(&g_cpu, 0x7E2000), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_cpu.open_bus, 0x77);
  uint8_t changed[4] = {0xA9, 0x01, 0x6B, 0xEA};
  char line[256];
  std::string expected;
  for (int n : {1, 2, 4, 8}) {
    snprintf(line, sizeof line,
             "[ram-guard] $7E2000 live WRAM bytes no longer match the recompiled snapshot "
             "(expected FNV %08X, got %08X); running interpreter floor [x%d]\n",
             g_guard[0].hash, fnv(changed, 4), n);
    expected += line;
  }
  EXPECT_EQ(err, expected);
  testing::internal::CaptureStderr();
  // A work-RAM body with no guard row is refused as well, since nothing can vouch for its bytes.
  // Its count starts at x1 despite the eight refusals for $7E2000.
  EXPECT_EQ(dispatch_lookup(&g_cpu, 0x7E3000), nullptr);
  EXPECT_EQ(ram_guard_check(&g_cpu, 0x008230), 0);  // outside $7E/$7F
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[ram-guard] $7E3000 has an AOT body but no guard record; refusing to bounce, running "
            "interpreter floor [x1]\n");
}

// The reason is worked out from the address and a packed M/X value, where 3 is M1X1 and 0 is M0X0,
// without a CpuState. $80:8230 is answered through its twin's row.
TEST_F(DispatchTest, FallbackReasons) {
  g_ram[0x2003] = 0xEA;
  struct Case {
    uint32_t address;
    uint8_t mx;
    const char* reason;
  } cases[] = {
      {0x00C000, 3, "missing_entry"},
      {0x008230, 0, "missing_exact_variant"},
      {0x808230, 3, "compiled_entry_available_check_policy"},
      {0x7E3000, 3, "ram_guard_missing"},
      {0x7E2000, 3, "compiled_entry_available_check_policy"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(dispatch_fallback_reason(c.address, c.mx), c.reason) << std::hex << c.address;
  // One changed byte within the four guarded ones turns the last case above from available into a
  // mismatch.
  g_ram[0x2000] = 0;
  EXPECT_STREQ(dispatch_fallback_reason(0x7E2000, 3), "ram_guard_mismatch");
}

// With no module active, lookups fall back to main's tables, although program_module_active still
// reports null.
TEST_F(DispatchTest, DefaultTablesAreMainsAndTheSentinel) {
  program_module_activate(nullptr);
  EXPECT_EQ(program_module_active(), nullptr);
  // main's generated table is empty until the game code is linked.
  EXPECT_EQ(dispatch_row(0x008230), nullptr);
  EXPECT_EQ(ram_guard_row(0x7E2000), nullptr);
  EXPECT_EQ(resume_lookup(&g_cpu, 0x008000), nullptr);
  const ProgramModule* main = program_module_lookup("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->image_size, 0x80000u);
  EXPECT_EQ(main->ram_guard_count, 1u);
  EXPECT_EQ(main->ram_guard[0].address, 0xFFFFFFFFu);
  EXPECT_EQ(program_module_at(0), main);
  dispatch_tables_clear();
  EXPECT_EQ(dispatch_row(0x008230), nullptr);
}

uint8_t g_body_kind;
// The checks on s and the kinds sit inside the body, so they run only when resume_call really
// enters it.
int32_t resume_body(CpuState* c, uint16_t s, uint8_t kind, uint8_t kind2) {
  EXPECT_EQ(s, 0x01F0);
  EXPECT_EQ(kind, kind2);
  g_body_kind = c->entry_kind;
  return 4;
}

TEST_F(DispatchTest, ResumeTable) {
  // Rows are ordered by address, then by variant. Variants 1 and 3 exist for $00:8100 and 2 does
  // not, which lets the flag checks below tell M from X.
  const ResumeEntry rows[] = {
      {0x008100, 1, resume_body},
      {0x008100, 3, resume_body},
      {0x00A000, 0, resume_body},
  };
  ProgramModule m = make_module("resume-test");
  m.resume = rows;
  m.resume_count = 3;
  program_module_activate(&m);
  g_cpu.flag_m = 1;
  g_cpu.flag_x = 1;
  EXPECT_EQ(resume_lookup(&g_cpu, 0x008100), resume_body);
  EXPECT_EQ(resume_lookup(&g_cpu, 0x808100), resume_body);  // mirror retry
  g_cpu.flag_m = 1;
  g_cpu.flag_x = 0;
  EXPECT_EQ(resume_lookup(&g_cpu, 0x008100), nullptr);
  g_cpu.flag_m = 0;
  g_cpu.flag_x = 1;
  EXPECT_EQ(resume_row(0x008100, 1), resume_body);
  g_cpu.flag_e = 1;
  // M0X1 is variant 1, which has a row, so the null here comes from the E flag alone.
  EXPECT_EQ(resume_lookup(&g_cpu, 0x008100), nullptr);
  g_cpu.flag_e = 0;
  EXPECT_EQ(resume_lookup(&g_cpu, 0x7E8100), nullptr);

  EXPECT_EQ(resume_call(&g_cpu, 0x008100, 0x01F0, ENTRY_JSL, resume_body), 4);
  EXPECT_EQ(g_body_kind, ENTRY_JSL);
  EXPECT_EQ(resume_target_take(nullptr, nullptr), 0u);  // taken after the body
  // m and rows live in this function's frame, so another module is made active before they go out
  // of scope.
  program_module_activate(&g_test_module);
}

TEST_F(DispatchTest, JsrAndKindEntries) {
  // dispatch_jsr pushes return address + 2 (high, then low) and enters with kind 2.
  g_cpu.s = 0x01FF;
  // Return address 0x8100 + 2 = 0x8102: 0x81 goes to $01FF, 0x02 to $01FE, and S ends two lower at
  // 0x01FD.
  EXPECT_EQ(dispatch_jsr(&g_cpu, 0x009000, 0x8100), 0);
  EXPECT_EQ(g_ram[0x01FF], 0x81);
  EXPECT_EQ(g_ram[0x01FE], 0x02);
  EXPECT_EQ(g_cpu.s, 0x01FD);
  EXPECT_EQ(g_entered_kind, ENTRY_JSR);
  g_fake->interp_result = 0;
  dispatch_jsr(&g_cpu, 0x00A000, 0x8100);  // no variant: the interpreter, size 2
  ASSERT_EQ(fake_count("interp_call"), 1);
  EXPECT_EQ(g_fake->calls[0].extra, 2u);

  // dispatch_call_kind with kind 3 runs in the target bank and restores PB.
  g_cpu.pb = 0x00;
  // The body must see PB $80 while it runs, and the caller's $00 must be back afterwards.
  EXPECT_EQ(dispatch_call_kind(&g_cpu, 0x808230, 0x8100, ENTRY_JSL, 0), 5);
  EXPECT_EQ(g_entered_pb, 0x80);
  EXPECT_EQ(g_entered_kind, ENTRY_JSL);
  EXPECT_EQ(g_cpu.pb, 0x00);
  g_fake->calls.clear();
  dispatch_call_kind(&g_cpu, 0x00A000, 0x8100, ENTRY_JSL, 0);
  ASSERT_EQ(fake_count("interp_call"), 1);
  // A JSL frame holds three bytes, bank included, against the two of a JSR.
  EXPECT_EQ(g_fake->calls[0].extra, 3u);
}

TEST_F(DispatchTest, ImageOffsetMaps) {
  struct Case {
    uint32_t address, offset, count;
    int maps;
  } cases[] = {
      {0x008000, 0, 4, 1},      {0x808001, 1, 3, 1},   {0x018000, 0x8000, 2, 1},
      {0x008000, 1, 1, 0},      {0x008000, 0, 0, 0},   {0x008000, 0, 5, 0},
      {0x0FFFFE, 0x7FFFE, 2, 1}, {0x008000, 0x7FFFF, 2, 0}, {0x7E0000, 0, 1, 0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(image_offset_maps(k.address, k.offset, k.count), k.maps)
        << std::hex << k.address << " " << k.offset << " " << k.count;
  fake_reset(EXEC_CART_LOROM, 0x80000, 0, false);
  // The same address and offset match when a machine is present; without one the answer is 0.
  EXPECT_EQ(image_offset_maps(0x008000, 0, 1), 0);
}

TEST(ProgramModuleTest, RegistryRefusals) {
  testing::internal::CaptureStderr();
  ProgramModule none{};
  EXPECT_EQ(program_module_register(&none), 0);
  ProgramModule empty{};
  empty.id = "";
  EXPECT_EQ(program_module_register(&empty), 0);
  EXPECT_EQ(program_module_register(nullptr), 0);
  ProgramModule dup{};
  // main is already in the registry, as index 0, without any call here, so its id is taken.
  dup.id = "main";
  EXPECT_EQ(program_module_register(&dup), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "[program-module] refusing a module with no id\n"
            "[program-module] refusing a module with no id\n"
            "[program-module] refusing a module with no id\n"
            "[program-module] duplicate module id 'main' -- two generated trees claim the same "
            "identity; the second is ignored\n");

  static std::vector<std::string> ids;
  // Static and sized up front, because the registry goes on pointing at these modules after the
  // test ends.
  static std::vector<ProgramModule> mods(PROGRAM_MODULE_MAX + 1);
  // Without the reserve, growth could move short strings, whose characters live inside the string
  // object, and leave the id pointers taken by c_str() dangling.
  ids.reserve(PROGRAM_MODULE_MAX + 1);
  uint32_t start = program_module_count();
  // Starting at the current count fills just the free places, whether or not the fixture has
  // registered its module. The registry stays full afterwards, so later registrations in this
  // process are refused.
  for (uint32_t i = start; i < PROGRAM_MODULE_MAX; i++) {
    ids.push_back("extra" + std::to_string(i));
    mods[i].id = ids.back().c_str();
    EXPECT_EQ(program_module_register(&mods[i]), 1);
  }
  EXPECT_EQ(program_module_count(), (uint32_t)PROGRAM_MODULE_MAX);
  ProgramModule extra{};
  extra.id = "seventeenth";
  testing::internal::CaptureStderr();
  EXPECT_EQ(program_module_register(&extra), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[program-module] registry full (16); module 'seventeenth' dropped\n");
  EXPECT_EQ(program_module_lookup("seventeenth"), nullptr);
  EXPECT_EQ(program_module_lookup(nullptr), nullptr);
  // Valid indexes end at PROGRAM_MODULE_MAX - 1; one past the last gives null.
  EXPECT_EQ(program_module_at(PROGRAM_MODULE_MAX), nullptr);
}

TEST(ProgramModuleTest, MatchesRefusesMissingOrWrongSizedImages) {
  ProgramModule m{};
  m.id = "sized";
  m.image_size = 16;
  uint8_t image[16] = {};
  EXPECT_EQ(program_module_matches(nullptr, image, 16), 0);
  EXPECT_EQ(program_module_matches(&m, nullptr, 16), 0);
  EXPECT_EQ(program_module_matches(&m, image, 0), 0);
  EXPECT_EQ(program_module_matches(&m, image, 15), 0);
  for (int i = 0; i < 16; i++) image[i] = (uint8_t)(i * 3);
  sha256_buffer(image, 16, m.image_sha256);
  EXPECT_EQ(program_module_matches(&m, image, 16), 1);
  // One flipped bit keeps the size right and breaks only the SHA-256; the same xor further down
  // restores the byte for the final check.
  image[5] ^= 1;
  EXPECT_EQ(program_module_matches(&m, image, 16), 0);
  image[5] ^= 1;
  m.image_size = 0;  // any size
  EXPECT_EQ(program_module_matches(&m, image, 16), 1);
}

}  // namespace
