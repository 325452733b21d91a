/*
 * Exercises the recompiled-call stack and the global state kept beside it: the pending host
 * return, the resume target, the interpreter floor, the abandon table and the switch into a host
 * context. Most cases set S and the entry kind in g_cpu, push frames, then read g_recomp_stack or
 * a search result, so the registers have to be set before the push. This state is shared by the
 * whole process, and the fixture therefore resets the fake machine before each case. Cases that
 * end in an abort or an exit run in a death-test child.
 */
#include "runtime/exec/contract/recomp_stack.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/runtime/exec/fake_machine.h"

namespace {

class RecompStackTest : public ::testing::Test {
 protected:
  void SetUp() override { fake_reset(); }
};

// The two-byte registers, the single bytes and the pointer pack without a gap: open_bus at 23 ends
// where wram starts at 24, and the last 8-byte counter at 48 ends at 56. Offsets are checked as
// well as the size, since swapping two fields of equal width would leave the total at 56.
TEST(CpuStateTest, LayoutIsTheSaveImage) {
  EXPECT_EQ(sizeof(CpuState), 56u);
  struct Field {
    size_t offset, expected;
  } fields[] = {
      {offsetof(CpuState, a), 0},           {offsetof(CpuState, x), 2},
      {offsetof(CpuState, y), 4},           {offsetof(CpuState, s), 6},
      {offsetof(CpuState, d), 8},           {offsetof(CpuState, db), 10},
      {offsetof(CpuState, pb), 11},         {offsetof(CpuState, entry_kind), 12},
      {offsetof(CpuState, p), 13},          {offsetof(CpuState, flag_m), 14},
      {offsetof(CpuState, flag_x), 15},     {offsetof(CpuState, flag_e), 16},
      {offsetof(CpuState, flag_n), 17},     {offsetof(CpuState, flag_v), 18},
      {offsetof(CpuState, flag_z), 19},     {offsetof(CpuState, flag_c), 20},
      {offsetof(CpuState, flag_i), 21},     {offsetof(CpuState, flag_d), 22},
      {offsetof(CpuState, open_bus), 23},   {offsetof(CpuState, wram), 24},
      {offsetof(CpuState, cycles), 32},     {offsetof(CpuState, master), 40},
      {offsetof(CpuState, insn_master), 48},
  };
  for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected);
}

TEST(CpuStateTest, InitValues) {
  CpuState c;
  // The 0xCC fill makes a field that cpu_state_init skips show up as a wrong value instead of a
  // lucky zero.
  memset(&c, 0xCC, sizeof c);
  cpu_state_init(&c, g_ram);
  EXPECT_EQ(c.a, 0);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 0);
  EXPECT_EQ(c.s, 0x01FF);
  EXPECT_EQ(c.d, 0);
  EXPECT_EQ(c.db, 0);
  EXPECT_EQ(c.pb, 0);
  EXPECT_EQ(c.entry_kind, 0);
  // 0x34 is 0x20 for M, 0x10 for X and 0x04 for I, the same three flags expected as 1 below. E has
  // no bit in this byte.
  EXPECT_EQ(c.p, 0x34);
  EXPECT_EQ(c.flag_m, 1);
  EXPECT_EQ(c.flag_x, 1);
  EXPECT_EQ(c.flag_e, 1);
  EXPECT_EQ(c.flag_i, 1);
  EXPECT_EQ(c.flag_n | c.flag_v | c.flag_z | c.flag_c | c.flag_d, 0);
  EXPECT_EQ(c.open_bus, 0);
  EXPECT_EQ(c.wram, g_ram);
  EXPECT_EQ(c.cycles, 0u);
  EXPECT_EQ(c.master, 0u);
  EXPECT_EQ(c.insn_master, 0u);
  // The packed byte agrees with the unpacked flags.
  EXPECT_EQ(rh_pack_p(&c), c.p);
}

// Pushes a frame as a prologue would: S and the kind from the CPU, and for a
// tail frame the hand-over of a pending host return.
void push_frame(const char* name, uint16_t s, uint8_t kind, bool tail) {
  g_cpu.s = s;
  g_cpu.entry_kind = kind;
  // The hand-over is set before the push and taken after it, so it belongs to the new frame.
  // Taking it here also keeps it from reaching the next frame; for a non-tail frame nothing is
  // pending and the take changes nothing.
  if (tail) host_return_set(s, kind);
  recomp_stack_push(name);
  uint16_t es;
  uint8_t ek;
  host_return_take(&es, &ek);
}

// Of the three frames above A, B and D are ordinary calls and C is a tail jump, so the skip for A
// is 2. Each ordinary call site uses up one on the way out, while a tail jump hands the number on
// unchanged.
TEST_F(RecompStackTest, SkipCountsNonTailFramesAboveTheAncestorsChild) {
  push_frame("A", 0x01F0, ENTRY_JSR, false);
  push_frame("B", 0x01EE, ENTRY_JSR, false);
  push_frame("C", 0x01EE, ENTRY_JSR, true);
  push_frame("D", 0x01EA, ENTRY_JSR, false);
  EXPECT_EQ(g_recomp_stack.tail[2], 1);
  EXPECT_EQ(recomp_stack_find_ancestor(0x01F0), 2);

  // D returns 2; C's routine (a non-tail call into D) returns 1; B tail-jumped
  // into C and passes 1 on unchanged; A's routine returns 0.
  int32_t r = 2;
  recomp_stack_pop_return();  // D
  r = r - 1;                  // C's native caller of D
  recomp_stack_pop_return();  // C
  EXPECT_EQ(r, 1);
  recomp_stack_pop_return();  // B passes C's result on (tail)
  EXPECT_EQ(r, 1);
  r = r - 1;  // A's call into B
  recomp_stack_pop_return();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(recomp_stack_depth(), 0);
  EXPECT_STREQ(recomp_current_func, "(none)");
}

TEST_F(RecompStackTest, AncestorSearchCases) {
  EXPECT_EQ(recomp_stack_find_ancestor(0x01F0), -1);  // empty
  push_frame("A", 0x01F0, ENTRY_JSR, false);
  EXPECT_EQ(recomp_stack_find_ancestor(0x01F0), -1);  // depth 1: own frame only
  push_frame("B", 0x01EC, ENTRY_JSR, false);
  EXPECT_EQ(recomp_stack_find_ancestor(0x01EC), -1);  // the routine's own frame never matches
  EXPECT_EQ(recomp_stack_find_ancestor(0x01F0), 1);
  EXPECT_EQ(recomp_stack_find_ancestor_after_pull(0x01F2), 1);  // entry S + hrv
  // S still equals the entry S of A, so only the cleared live mark can make this search fail.
  g_recomp_stack.live[0] = 0;
  EXPECT_EQ(recomp_stack_find_ancestor(0x01F0), -1);  // not live
}

// After a guard popped the routine's own frame, a return that pulled the
// caller's return address as well is the newest frame's own return.
TEST_F(RecompStackTest, NewestFrameReturnedAfterThePop) {
  EXPECT_EQ(recomp_stack_newest_returned(0x01F2), 0);  // empty
  push_frame("A", 0x01F0, ENTRY_JSR, false);
  EXPECT_EQ(recomp_stack_newest_returned(0x01F2), 1);  // entry S + hrv
  EXPECT_EQ(recomp_stack_newest_returned(0x01F0), 0);
  // A dispatch entry has no return address on the guest stack, so its hrv is 0 and S equal to the
  // entry S must not be read as a return.
  push_frame("B", 0x01EC, ENTRY_DISPATCH, false);
  EXPECT_EQ(recomp_stack_newest_returned(0x01EC), 0) << "no return address, no return";
  // With B gone A is the newest frame again, and 0x01F2 matched it earlier; clearing live must now
  // turn that match off.
  recomp_stack_pop_return();
  g_recomp_stack.live[0] = 0;
  EXPECT_EQ(recomp_stack_newest_returned(0x01F2), 0);  // not live
}

// A push returns the index of its frame and copies S and the raw kind from the CPU. The hrv
// follows from the kind: 3 bytes for ENTRY_JSL, 0 for a kind it does not know.
TEST_F(RecompStackTest, PushRecordsFrameAndPopRestoresName) {
  g_cpu.s = 0x1234;
  g_cpu.entry_kind = ENTRY_JSL;
  EXPECT_EQ(recomp_stack_push("bank_00_8000_M1X1"), 0);
  EXPECT_EQ(recomp_stack_last_pop_depth(), -1);
  g_cpu.entry_kind = 7;  // an odd raw kind has no return size
  EXPECT_EQ(recomp_stack_push("inner"), 1);
  EXPECT_EQ(g_recomp_stack.entry_s[0], 0x1234);
  EXPECT_EQ(g_recomp_stack.hrv[0], 3);
  EXPECT_EQ(g_recomp_stack.kind[1], 7);
  EXPECT_EQ(g_recomp_stack.hrv[1], 0);
  EXPECT_STREQ(recomp_current_func, "inner");
  recomp_stack_pop_yield();
  EXPECT_STREQ(recomp_current_func, "bank_00_8000_M1X1");
  EXPECT_EQ(recomp_stack_last_pop_depth(), 1);
  recomp_stack_pop_return();
  recomp_stack_pop_return();  // popping an empty stack stays at 0
  EXPECT_EQ(recomp_stack_depth(), 0);
  EXPECT_STREQ(recomp_current_func, "(none)");
}

// The arrays hold 64 frames, indexes 0 to 63. A push beyond that returns 64 and still changes the
// current name, but records no frame.
TEST_F(RecompStackTest, SixtyFifthPushIsDropped) {
  for (int i = 0; i < 64; i++) EXPECT_EQ(recomp_stack_push("f"), i);
  EXPECT_EQ(recomp_stack_push("dropped"), 64);
  EXPECT_EQ(recomp_stack_depth(), 64);
  EXPECT_STREQ(recomp_current_func, "dropped");
  // The dropped routine's own pop removes the top tracked frame.
  recomp_stack_pop_return();
  EXPECT_EQ(recomp_stack_depth(), 63);
}

TEST_F(RecompStackTest, StackCapAbortsWhenAsked) {
  // The threadsafe style runs the test binary again for the child, and the variable is set inside
  // the statement, so the parent's environment stays as it was.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        setenv("QUILLON_STACK_CAP_ABORT", "1", 1);
        for (int i = 0; i < 64; i++) recomp_stack_push("f");
        recomp_stack_push("bank_01_9000_M0X0");
      },
      "\\[recomp-stack-cap\\] next=bank_01_9000_M0X0 depth=64");
}

TEST_F(RecompStackTest, AncestorTrapTracesMatchingSearches) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QUILLON_TRAP_ANCESTOR", ",nomatch,8230", 1);
        setenv("QUILLON_TRAP_ANCESTOR_FRAMES", "5-9", 1);
        fake_reset();
        g_fake->frame = 4;  // outside the range: silent
        push_frame("bank_00_8230_M1X1", 0x01F0, ENTRY_JSR, false);
        push_frame("bank_00_9000_M1X1", 0x01EC, ENTRY_JSR, false);
        recomp_stack_find_ancestor(0x01F0);
        g_fake->frame = 6;
        recomp_stack_find_ancestor(0x01F0);
        fflush(stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^\\[trap-anc\\] f6 ret_s=\\$01F0 top=2 -> skip=1\n"
      "    \\[ 1\\] entry_s=\\$01EC hrv=2 bank_00_9000_M1X1   <- innermost\n"
      "    \\[ 0\\] entry_s=\\$01F0 hrv=2 bank_00_8230_M1X1   <== MATCH\n$");
}

TEST_F(RecompStackTest, HostReturnHandOver) {
  uint16_t s = 0;
  uint8_t k = 0;
  EXPECT_EQ(host_return_take(&s, &k), 0);  // nothing pending
  recomp_stack_push("jumper");
  host_return_set(0x01E0, ENTRY_JSL);
  PendingHostReturn saved;
  // Saving copies the pending return without using it up: the take below still gets it, and the
  // restore makes it available a second time.
  host_return_save(&saved);
  recomp_stack_push("target");
  EXPECT_EQ(host_return_take(&s, &k), 1);
  EXPECT_EQ(s, 0x01E0);
  EXPECT_EQ(k, ENTRY_JSL);
  EXPECT_EQ(g_recomp_stack.tail[1], 1);
  EXPECT_EQ(g_recomp_stack.kind[1], ENTRY_JSL);
  EXPECT_EQ(host_return_take(&s, &k), 0);  // taken once
  host_return_restore(&saved);
  // Restoring from null leaves the pending return alone, as the next take shows.
  host_return_restore(nullptr);
  // The yield path: no S asked; the top frame stops being live.
  k = 0;
  EXPECT_EQ(host_return_take(nullptr, &k), 1);
  EXPECT_EQ(k, ENTRY_JSL);
  EXPECT_EQ(g_recomp_stack.live[1], 0);
}

TEST_F(RecompStackTest, ResumeTargetAndFloor) {
  recomp_stack_push("f");
  // The target is cut to 24 bits, so 0x12345678 comes back as 0x345678. A take that returns 0
  // means that no target is waiting.
  resume_target_set(0x12345678, 0x01F0, ENTRY_JSL);
  uint16_t s;
  uint8_t k;
  EXPECT_EQ(resume_target_take(&s, &k), 0x345678u);
  EXPECT_EQ(s, 0x01F0);
  EXPECT_EQ(k, ENTRY_JSL);
  EXPECT_EQ(g_recomp_stack.kind[0], ENTRY_JSL);
  EXPECT_EQ(resume_target_take(&s, &k), 0u);

  EXPECT_FALSE(interp_floor_active());
  // The floor is a count, not a flag: after two enters and one leave it is still active.
  interp_floor_enter();
  interp_floor_enter();
  interp_floor_leave();
  EXPECT_TRUE(interp_floor_active());
  interp_floor_leave();
  interp_floor_leave();  // never below 0
  EXPECT_FALSE(interp_floor_active());
  interp_floor_enter();
  recomp_context_reset();
  EXPECT_FALSE(interp_floor_active());
  EXPECT_EQ(recomp_stack_depth(), 0);
}

TEST_F(RecompStackTest, AbandonTableAndOverflow) {
  g_cpu.s = 0x0100;
  g_fake->frame = 7;
  testing::internal::CaptureStderr();
  EXPECT_EQ(abandon_balanced(&g_cpu, 0x008123, 0x01F0, 2), 0);
  // S becomes the entry S plus hrv, 0x01F0 + 2, whatever it held before.
  EXPECT_EQ(g_cpu.s, 0x01F2);
  abandon_balanced(&g_cpu, 0x008123, 0x01F0, 1);  // legacy hrv 1 counts as 0
  EXPECT_EQ(g_cpu.s, 0x01F0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[unresolved-abandon] first hit site=$008123 frame=7 entry_s=$01F0 hrv=2"),
            std::string::npos);
  EXPECT_NE(err.find("[abandon_balanced] LEGACY hrv==1 seen at $008123"), std::string::npos);
  const AbandonTable* t = abandon_table();
  EXPECT_EQ(t->sites[0].hits, 2u);
  EXPECT_EQ(t->sites[0].last_hrv, 0);

  testing::internal::CaptureStderr();
  int before = t->distinct_sites;
  // Starts at the current count, so it adds just enough new sites to fill the table to 256.
  for (int i = before; i < 256; i++) abandon_balanced(&g_cpu, 0x100000 + i, 0x01F0, 2);
  EXPECT_EQ(t->distinct_sites, 256);
  uint64_t total = t->total_hits;
  // A site that finds the table full gets no entry, but is counted in both the overflow and the
  // total.
  abandon_balanced(&g_cpu, 0x7FFFFF, 0x01F0, 2);  // the 257th site
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(t->distinct_sites, 256);
  EXPECT_EQ(t->overflowed_hits, 1u);
  EXPECT_EQ(t->total_hits, total + 1);

  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  unresolved_abandons_write(f);
  // open_memstream makes buf and len final at fclose; the buffer then belongs to the caller, who
  // frees it.
  fclose(f);
  std::string json(buf, len);
  free(buf);
  EXPECT_EQ(json.rfind("  \"unresolved_abandons\": {\n    \"total_hits\": ", 0), 0u);
  EXPECT_NE(json.find("\"overflowed_hits\": 1,"), std::string::npos);
  EXPECT_NE(json.find("\n      {\"site\": \"0x008123\", \"hits\": 2, \"first_frame\": 7, "
                      "\"last_frame\": 7, \"last_hrv\": 0},"),
            std::string::npos);
  // The closing comma is part of the format: the output is a member to be placed inside a larger
  // JSON object.
  EXPECT_EQ(json.substr(json.size() - 12), "\n    ]\n  },\n");
}

TEST_F(RecompStackTest, StackPrints) {
  g_cpu.s = 0x01F0;
  recomp_stack_push("outer");
  g_cpu.s = 0x01EC;
  host_return_set(0x01EC, ENTRY_JSR);
  recomp_stack_push(nullptr);
  host_return_take(&g_cpu.s, &g_cpu.entry_kind);
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  recomp_stack_dump(f, 0x01F0);
  fclose(f);
  std::string dump(buf, len);
  free(buf);
  // The dump numbers frames by stack index, while the print below counts from the innermost as 0.
  // A null name is shown as ? in one and (null) in the other. Taking a JSR return leaves the tail
  // frame's hrv at the 0 it got at the push.
  EXPECT_EQ(dump,
            "    [ 1] entry_s=$01EC hrv=0 ? (tail)   <- innermost\n"
            "    [ 0] entry_s=$01F0 hrv=0 outer   <== MATCH\n");
  testing::internal::CaptureStderr();
  recomp_stack_print();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Recomp call stack (2 deep):\n  [0] (null)\n  [1] outer\n");
}

// Carries what the callback saw back through its void pointer. The name is copied, because
// recomp_current_func changes again once the host call returns.
struct HostCallData {
  int ran;
  int32_t depth_inside;
  std::string func_inside;
};

// Inside the call the stack, the floor and the entry kind look untouched by the guest; afterwards
// the guest's values are back, including the pending return set before the call. The callback may
// push frames as long as it pops them.
TEST_F(RecompStackTest, HostContextRunsEmptyAndRestores) {
  g_cpu.entry_kind = ENTRY_JSL;
  recomp_stack_push("guest");
  interp_floor_enter();
  host_return_set(0x0100, 2);
  HostCallData d{};
  run_host_in_guest_context(
      [](void* p) {
        auto* d = static_cast<HostCallData*>(p);
        d->ran = 1;
        d->depth_inside = recomp_stack_depth();
        d->func_inside = recomp_current_func;
        EXPECT_EQ(g_cpu.entry_kind, 0);
        EXPECT_FALSE(interp_floor_active());
        recomp_stack_push("host-side");
        recomp_stack_pop_return();
      },
      &d);
  EXPECT_EQ(d.ran, 1);
  EXPECT_EQ(d.depth_inside, 0);
  EXPECT_EQ(d.func_inside, "(host)");
  EXPECT_EQ(recomp_stack_depth(), 1);
  EXPECT_STREQ(recomp_current_func, "guest");
  EXPECT_EQ(g_cpu.entry_kind, ENTRY_JSL);
  EXPECT_TRUE(interp_floor_active());
  uint16_t s;
  EXPECT_EQ(host_return_take(&s, nullptr), 1);
}

TEST_F(RecompStackTest, HostContextLeftUnfinishedAborts) {
  // The callback leaves one frame behind, which aborts the process instead of being dropped when
  // the guest's stack is restored.
  EXPECT_DEATH(run_host_in_guest_context([](void*) { recomp_stack_push("left"); }, nullptr),
               "\\[cpu\\] host context returned with an unfinished guest call");
}

}  // namespace
