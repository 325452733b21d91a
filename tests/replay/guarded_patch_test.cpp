// Guarded byte patches and their registry, from a clean registry each test.
#include "replay/guarded_patch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const uint8_t kExpected[4] = {1, 2, 3, 4};
const uint8_t kPatch[4] = {9, 8, 7, 6};

class Guarded : public ::testing::Test {
 protected:
  void SetUp() override { clean(); }
  void TearDown() override { clean(); }
  static void clean() {
    guarded_patch_revert_all();
    while (guarded_patch_count() > 0) guarded_patch_unregister(guarded_patch_at(0));
  }
  void make(GuardedPatch* p, uint8_t* place) {
    std::memcpy(place, kExpected, 4);
    ASSERT_EQ(guarded_patch_init(p, "test", place, 4, kExpected, kPatch), GUARDED_PATCH_OK);
  }
  bool holds(const uint8_t* place, const uint8_t* bytes) { return std::memcmp(place, bytes, 4) == 0; }
  // Declared after the patches it covers: empties the registry before they go.
  struct Cleanup {
    ~Cleanup() { clean(); }
  };
};

TEST_F(Guarded, ApplyRevertVerifyStates) {
  uint8_t mem[4];
  GuardedPatch p;
  make(&p, mem);
  EXPECT_EQ(guarded_patch_verify(&p), GUARDED_PATCH_OK);
  EXPECT_EQ(guarded_patch_apply(&p), GUARDED_PATCH_OK);
  EXPECT_TRUE(holds(mem, kPatch));
  EXPECT_EQ(guarded_patch_apply(&p), GUARDED_PATCH_ALREADY_APPLIED);
  EXPECT_EQ(p.last_result, (uint32_t)GUARDED_PATCH_ALREADY_APPLIED);
  EXPECT_EQ(guarded_patch_verify(&p), GUARDED_PATCH_OK);
  EXPECT_EQ(guarded_patch_revert(&p), GUARDED_PATCH_OK);
  EXPECT_TRUE(holds(mem, kExpected));
  EXPECT_EQ(guarded_patch_revert(&p), GUARDED_PATCH_NOT_APPLIED);
  EXPECT_EQ(p.applications, 1u);
  EXPECT_EQ(p.mismatches, 0u);
  // Revert over other bytes: the expected ones go back, with 4.
  ASSERT_EQ(guarded_patch_apply(&p), GUARDED_PATCH_OK);
  mem[2] = 0x55;
  EXPECT_EQ(guarded_patch_verify(&p), GUARDED_PATCH_PATCH_MISMATCH);
  EXPECT_EQ(guarded_patch_revert(&p), GUARDED_PATCH_PATCH_MISMATCH);
  EXPECT_TRUE(holds(mem, kExpected));
  EXPECT_EQ(p.mismatches, 2u);
  // Apply over unexpected bytes: nothing written, one mismatch.
  mem[0] = 0x77;
  const uint32_t before = p.mismatches;
  EXPECT_EQ(guarded_patch_apply(&p), GUARDED_PATCH_EXPECTED_MISMATCH);
  EXPECT_EQ(mem[0], 0x77);
  EXPECT_EQ(mem[1], 2);
  EXPECT_EQ(p.mismatches, before + 1);
  EXPECT_EQ(guarded_patch_verify(&p), GUARDED_PATCH_EXPECTED_MISMATCH);
  EXPECT_STREQ(p.name, "test");
}

TEST_F(Guarded, InitChecksItsArguments) {
  uint8_t mem[300] = {};
  uint8_t bytes[300] = {};
  GuardedPatch p;
  const struct {
    uint8_t* target;
    uint64_t length;
    const uint8_t* expected;
    const uint8_t* patch;
    GuardedPatchResult want;
  } cases[] = {{mem, 0, bytes, bytes, GUARDED_PATCH_INVALID},   {mem, 257, bytes, bytes, GUARDED_PATCH_INVALID},
               {mem, 256, bytes, bytes, GUARDED_PATCH_OK},      {mem, 1, bytes, bytes, GUARDED_PATCH_OK},
               {nullptr, 4, bytes, bytes, GUARDED_PATCH_INVALID}, {mem, 4, nullptr, bytes, GUARDED_PATCH_INVALID},
               {mem, 4, bytes, nullptr, GUARDED_PATCH_INVALID}};
  for (const auto& c : cases) {
    EXPECT_EQ(guarded_patch_init(&p, nullptr, c.target, c.length, c.expected, c.patch), c.want) << c.length;
    EXPECT_EQ(p.last_result, (uint32_t)c.want);
  }
  EXPECT_STREQ(p.name, nullptr);  // cleared by the failed init
  ASSERT_EQ(guarded_patch_init(&p, nullptr, mem, 4, bytes, bytes), GUARDED_PATCH_OK);
  EXPECT_STREQ(p.name, "guarded_patch");
  EXPECT_EQ(guarded_patch_init(nullptr, nullptr, mem, 4, bytes, bytes), GUARDED_PATCH_INVALID);
  GuardedPatch bad;
  guarded_patch_init(&bad, nullptr, mem, 0, bytes, bytes);
  EXPECT_EQ(guarded_patch_apply(&bad), GUARDED_PATCH_INVALID);
  EXPECT_EQ(guarded_patch_revert(&bad), GUARDED_PATCH_INVALID);
  EXPECT_EQ(guarded_patch_verify(&bad), GUARDED_PATCH_INVALID);
  EXPECT_EQ(guarded_patch_register(&bad), GUARDED_PATCH_INVALID);
  EXPECT_EQ(guarded_patch_apply(nullptr), GUARDED_PATCH_INVALID);
}

TEST_F(Guarded, NestedSuspendActsOnlyAtTheOutermostLevel) {
  uint8_t a[4], b[4];
  GuardedPatch pa, pb;
  make(&pa, a);
  make(&pb, b);
  Cleanup cleanup;
  ASSERT_EQ(guarded_patch_register(&pa), GUARDED_PATCH_OK);
  ASSERT_EQ(guarded_patch_register(&pb), GUARDED_PATCH_OK);
  ASSERT_EQ(guarded_patch_apply(&pa), GUARDED_PATCH_OK);  // pb stays unapplied
  guarded_patch_resume_all();                             // depth 0: nothing
  EXPECT_TRUE(holds(a, kPatch));
  guarded_patch_suspend_all();
  EXPECT_TRUE(holds(a, kExpected));
  EXPECT_EQ(pa.suspended, 1u);
  EXPECT_EQ(pb.suspended, 0u);
  guarded_patch_suspend_all();
  guarded_patch_resume_all();
  EXPECT_TRUE(holds(a, kExpected));  // still inside the outer pair
  EXPECT_EQ(guarded_patch_revert(&pa), GUARDED_PATCH_NOT_APPLIED);
  guarded_patch_resume_all();
  EXPECT_TRUE(holds(a, kPatch));
  EXPECT_EQ(pa.suspended, 0u);
  EXPECT_TRUE(holds(b, kExpected));
  // A place changed while suspended: resume drops the patch and leaves it.
  guarded_patch_suspend_all();
  a[3] = 0x42;
  guarded_patch_resume_all();
  EXPECT_EQ(pa.last_result, (uint32_t)GUARDED_PATCH_EXPECTED_MISMATCH);
  EXPECT_EQ(pa.applied, 0u);
  EXPECT_EQ(a[3], 0x42);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(pa.mismatches, 1u);
  // Apply while suspended takes the patch back in when the place is right.
  a[3] = 4;
  ASSERT_EQ(guarded_patch_apply(&pa), GUARDED_PATCH_OK);
  guarded_patch_suspend_all();
  EXPECT_EQ(guarded_patch_apply(&pa), GUARDED_PATCH_OK);
  EXPECT_TRUE(holds(a, kPatch));
  guarded_patch_resume_all();
  // Revert-all ends every patch unapplied and resets the depth.
  guarded_patch_suspend_all();
  guarded_patch_suspend_all();
  guarded_patch_revert_all();
  EXPECT_EQ(pa.applied, 0u);
  guarded_patch_suspend_all();  // from depth 0 again: acts on applied ones
  ASSERT_EQ(guarded_patch_apply(&pb), GUARDED_PATCH_OK);
  guarded_patch_resume_all();
  EXPECT_TRUE(holds(b, kPatch));
}

TEST_F(Guarded, RegistryKeepsOneEntryAndHoldsSixtyFour) {
  std::vector<GuardedPatch> patches(65);
  std::vector<uint8_t> mem(65 * 4);
  for (size_t i = 0; i < 65; ++i) make(&patches[i], &mem[i * 4]);
  Cleanup cleanup;
  EXPECT_EQ(guarded_patch_register(&patches[0]), GUARDED_PATCH_OK);
  EXPECT_EQ(guarded_patch_register(&patches[0]), GUARDED_PATCH_OK);
  EXPECT_EQ(guarded_patch_count(), 1u);
  for (size_t i = 1; i < 64; ++i) ASSERT_EQ(guarded_patch_register(&patches[i]), GUARDED_PATCH_OK) << i;
  EXPECT_EQ(guarded_patch_register(&patches[64]), GUARDED_PATCH_REGISTRY_FULL);
  EXPECT_EQ(guarded_patch_count(), 64u);
  EXPECT_EQ(guarded_patch_at(64), nullptr);
  // Removing one moves the last into its place; the target is not touched.
  ASSERT_EQ(guarded_patch_apply(&patches[3]), GUARDED_PATCH_OK);
  guarded_patch_unregister(&patches[3]);
  EXPECT_EQ(guarded_patch_at(3), &patches[63]);
  EXPECT_TRUE(holds(&mem[3 * 4], kPatch));
  EXPECT_EQ(guarded_patch_register(&patches[64]), GUARDED_PATCH_OK);
  guarded_patch_unregister(&patches[3]);  // not registered: nothing
  EXPECT_EQ(guarded_patch_count(), 64u);
}

TEST(GuardedNames, EveryCode) {
  const char* names[] = {"ok",         "already-applied", "not-applied", "expected-mismatch",
                         "patch-mismatch", "invalid",     "registry-full"};
  for (int code = 0; code < 7; ++code) EXPECT_STREQ(guarded_patch_result_name(code), names[code]);
  EXPECT_STREQ(guarded_patch_result_name(7), "unknown");
  EXPECT_STREQ(guarded_patch_result_name(-1), "unknown");
}

}  // namespace
