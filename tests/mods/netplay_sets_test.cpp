// Netplay mod sets: the effective set text, the check of a host's set with
// its statuses, adoption, local-only options, the cosmetic allowlist and
// the rows and lists built on them.
#include "mods/netplay_sets.h"

#include <gtest/gtest.h>

#include "mods/archives.h"
#include "mods/catalogue.h"
#include "mods/mod_runtime.h"
#include "mods/provider.h"
#include "tests/mods/mods_tree.h"

namespace {

using namespace mods;
using mods_tree::feature;
using mods_tree::Tree;

// The boolean "b" is declared before "a" on purpose: the set text is expected to read "a=1
// b=true", so its order does not follow the manifest. The maximum of 5 is what makes a=9 and a=7
// refused values further down.
std::string options(const std::string& f) {
  return "[[option]]\nfeature = \"" + f + "\"\nid = \"b\"\nlabel = \"B\"\ntype = \"boolean\"\ndefault = true\n" +
         "[[option]]\nfeature = \"" + f + "\"\nid = \"a\"\nlabel = \"A\"\ntype = \"integer\"\ndefault = 1\nmax = 5\n";
}

// The runtime state is shared by the whole process, so each test builds a new folder and
// initialises from it before doing anything else.
class NetplaySets : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only version 1.0 has its feature on by default. With no saved state the local set therefore
    // starts with pkg 1.0, and 0.9 is there for a host to ask for.
    tree_.package("pkg", "1.0", feature("f", "default_enabled = true\n") + options("f"));
    tree_.package("pkg", "0.9", feature("f") + options("f"));
    tree_.package("cosmetic", "1", feature("look", "default_enabled = true\npresentation_only = true\n"));
    std::string error;
    ASSERT_TRUE(mod_runtime_initialize(tree_.root, mods_tree::kGame, mods_tree::kSha, &error)) << error;
  }
  // The returned length is dropped here, so a text of 512 characters or more would come back cut.
  // Tests about length call the function directly.
  std::string set() {
    char buf[512];
    snes_mod_runtime_effective_set_c(buf, sizeof buf);
    return buf;
  }
  int32_t check(const std::string& host, std::string* message = nullptr) {
    char buf[128];
    const int32_t status = snes_mod_runtime_check_set_c(host.c_str(), buf, sizeof buf);
    if (message) *message = buf;
    return status;
  }
  int32_t adopt(const std::string& host, std::string* message = nullptr) {
    char buf[128];
    const int32_t status = snes_mod_runtime_adopt_set_c(host.c_str(), buf, sizeof buf);
    if (message) *message = buf;
    return status;
  }
  Tree tree_;
};

// The plain TEST form avoids the fixture, whose packages are enabled by default and would fill the
// set. The length 7 is six characters and the newline, without the terminator.
TEST(NetplaySetsEmpty, NoneAndItsLength) {
  Tree tree;
  std::string error;
  ASSERT_TRUE(mod_runtime_initialize(tree.root, mods_tree::kGame, mods_tree::kSha, &error));
  char buf[16];
  EXPECT_EQ(snes_mod_runtime_effective_set_c(buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "(none)\n");
  SnesModPlanRow rows[2];
  EXPECT_EQ(snes_mod_runtime_plan_rows_c(rows, 2), 0);
}

TEST_F(NetplaySets, TextAndLocalOnlyOptions) {
  // The cosmetic feature's plugin-free claim holds only for a package that
  // ships its manifest alone, and it is not approved: it counts.
  const std::string full = "cosmetic@1/look\npkg@1.0/f a=1 b=true\n";
  EXPECT_EQ(set(), full);
  char small[8];
  // The result is the full length even when the text is cut. A buffer of 8 receives seven
  // characters and the terminator, so a caller can compare the result with its size to notice the
  // cut.
  EXPECT_EQ(snes_mod_runtime_effective_set_c(small, sizeof small), (int32_t)full.size());
  EXPECT_STREQ(small, "cosmeti");

  // An option the feature does not have is refused with 0. Marking "a" is accepted, and it then
  // drops out of the set text while "b" stays.
  EXPECT_EQ(snes_mod_runtime_network_local_option_c("pkg", "f", "nope"), 0);
  EXPECT_EQ(snes_mod_runtime_network_local_option_c("pkg", "f", "a"), 1);
  EXPECT_EQ(set(), "cosmetic@1/look\npkg@1.0/f b=true\n");
  // The value 4 differs from the default 1 and from the host's 2, so the later read can tell which
  // of the three survived the adoption.
  ASSERT_EQ(provider_feature_set_option(nullptr, "pkg", "f", "a", "4"), 1);
  // The host's a=2 is not the reason for status 3, since "a" is local now. The value of "b"
  // differs, and the cosmetic line is absent from the host's set.
  EXPECT_EQ(check("pkg@1.0/f a=2 b=false\n"), 3);
  ASSERT_EQ(adopt("pkg@1.0/f a=2 b=false\n"), 0);
  char value[8];
  ASSERT_EQ(snes_mod_runtime_feature_option_value_c("pkg", "f", "a", value, sizeof value), 1);
  EXPECT_STREQ(value, "4");  // the local value stays
  EXPECT_EQ(set(), "pkg@1.0/f b=false\n");
}

TEST_F(NetplaySets, CheckStatuses) {
  std::string message;
  // A set compared with itself must give 0 and clear the message, and adopting it must leave the
  // set as it was.
  EXPECT_EQ(check(set(), &message), 0);
  EXPECT_EQ(message, "");
  const std::string before = set();
  EXPECT_EQ(adopt(before, &message), 0);
  EXPECT_EQ(set(), before);
  EXPECT_FALSE(std::filesystem::exists(tree_.root / "state.toml"));  // nothing changed, nothing written

  // Status 1 is a package that is not installed, 2 an installed package without the wanted
  // version, and 3 a difference in features, options or values. Adoption reports the same status
  // and message as the check for a missing package.
  EXPECT_EQ(check("other@1/f\n", &message), 1);
  EXPECT_EQ(message, "missing mod: other");
  EXPECT_EQ(adopt("other@1/f\n", &message), 1);
  EXPECT_EQ(message, "missing mod: other");
  EXPECT_EQ(check("pkg@2.0/f\n", &message), 2);
  EXPECT_EQ(message, "pkg needs version 2.0");
  EXPECT_EQ(check("pkg@1.0/g\n", &message), 3);
  EXPECT_EQ(message, "pkg has no feature g");
  EXPECT_EQ(check("pkg@1.0/f c=1\n", &message), 3);
  EXPECT_EQ(message, "pkg has no option c");
  EXPECT_EQ(check("pkg@1.0/f a=9\n", &message), 3);
  EXPECT_EQ(message, "a=9 not available here");
  // An empty text is a valid set with no lines, so it merely differs from the local one. A null
  // pointer has its own message, though both give 3.
  EXPECT_EQ(check("", &message), 3);
  EXPECT_EQ(message, "your selection differs; match the host's");
  char buf[32];
  EXPECT_EQ(snes_mod_runtime_check_set_c(nullptr, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "no set supplied");
}

TEST_F(NetplaySets, AdoptionSwitchesToTheHostsSet) {
  std::string message;
  // Reaching this set takes four changes in pkg: the older version, its feature that is off by
  // default, and both option values.
  const std::string host = "pkg@0.9/f a=3 b=false\n";
  EXPECT_EQ(check(host, &message), 3);
  EXPECT_EQ(message, "your selection differs; match the host's");
  EXPECT_EQ(adopt(host, &message), 0) << message;
  EXPECT_EQ(message, "");
  // Comparing the whole text also proves that nothing beyond the host's line stayed enabled.
  EXPECT_EQ(set(), host);  // the cosmetic feature is off now
  EXPECT_TRUE(std::filesystem::exists(tree_.root / "state.toml"));
  // The check only finds the line different; adoption then refuses the
  // value.
  EXPECT_EQ(adopt("pkg@0.9/f a=7\n", &message), 3);
  EXPECT_EQ(message, "could not set a=7");
}

TEST_F(NetplaySets, LocalSetTooLarge) {
  // Make the local set 4,096 bytes or more through local preferences of
  // many long-named features.
  Tree big;
  // A line such as "big@1/feature-...-10" takes 72 characters with its newline, and 71 for a
  // single-digit number. The 80 lines come to 5,750, well over the limit of 4,096.
  std::string body;
  for (int i = 0; i < 80; i++)
    body += feature("feature-with-a-rather-long-name-so-that-few-lines-fill-the-set-" + std::to_string(i),
                    "default_enabled = true\n");
  big.package("big", "1", body);
  std::string error;
  // This replaces the state that the fixture's SetUp loaded, so pkg and cosmetic no longer take
  // part.
  ASSERT_TRUE(mod_runtime_initialize(big.root, mods_tree::kGame, mods_tree::kSha, &error));
  char buf[64];
  const int32_t length = snes_mod_runtime_effective_set_c(buf, sizeof buf);
  ASSERT_GE(length, 4096);
  std::string message;
  // Package "big" has no feature "x", which would otherwise be status 3. Getting 4 shows that the
  // size of the local set is judged before the host's lines.
  EXPECT_EQ(check("big@1/x\n", &message), 4);
  EXPECT_EQ(message, "local mod set too large to compare");
}

TEST_F(NetplaySets, CosmeticAllowlist) {
  ModRuntimeState& s = mod_runtime_state();
  // The reference points into the catalogue held by the state, so the test must not scan or
  // initialise again while it is in use.
  const ModPackageVersion& v = s.packages.at("cosmetic").at("1");
  testing::internal::CaptureStderr();
  snes_mod_runtime_set_cosmetic_allow_c("cosmetic@1");
  snes_mod_runtime_set_cosmetic_allow_c("cosmetic@1");  // unchanged: printed once
  snes_mod_runtime_set_cosmetic_allow_c(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "mods: cosmetic allowlist = cosmetic@1\nmods: cosmetic allowlist = (nothing exempt)\n");
  std::string digest;
  // The digest is read from the package itself, so the cases need no fixed value that would change
  // with the manifest.
  ASSERT_TRUE(package_digest(s, "cosmetic", "1", digest));
  std::string upper = digest;
  for (char& c : upper) c = (char)std::toupper((unsigned char)c);
  // An entry is a package and version, optionally pinned by a digest after "#". Spaces, empty
  // entries and upper-case digits are tolerated, while a wrong digest or version leaves the
  // package unapproved.
  struct Case {
    std::string list;
    bool approved;
  } cases[] = {{"cosmetic@1", true},
               {" ; cosmetic@1 # " + upper + " ", true},
               {"cosmetic@1#" + std::string(64, '0'), false},
               {"cosmetic@2", false},
               {"", false}};
  for (const Case& c : cases) {
    s.cosmetic_allowlist = c.list;
    EXPECT_EQ(cosmetic_package_approved(s, v), c.approved) << c.list;
  }

  // Approved and presentation-only: exempt from the set, listed as such.
  testing::internal::CaptureStderr();
  s.cosmetic_allowlist = "cosmetic@1";
  EXPECT_EQ(set(), "pkg@1.0/f a=1 b=true\n");
  char buf[256];
  snes_mod_runtime_exempted_packages_c(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), "cosmetic@1#" + digest + "\n");
  snes_mod_runtime_unapproved_cosmetics_c(buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  // Without its approval the same feature moves to the unapproved list, which names the feature
  // and not the digest.
  s.cosmetic_allowlist.clear();
  snes_mod_runtime_unapproved_cosmetics_c(buf, sizeof buf);
  EXPECT_STREQ(buf, "cosmetic@1/look\n");
  testing::internal::GetCapturedStderr();
}

TEST_F(NetplaySets, PlanRowsAndHavePackage) {
  SnesModPlanRow rows[4];
  // The rows come in package order, cosmetic before pkg, hence index 1 below. Unlike the set's
  // length, the result is capped by the room given: two rows exist, but room for one returns 1.
  ASSERT_EQ(snes_mod_runtime_plan_rows_c(rows, 4), 2);
  EXPECT_STREQ(rows[1].package_id, "pkg");
  EXPECT_STREQ(rows[1].version, "1.0");
  EXPECT_STREQ(rows[1].features, "f");
  EXPECT_EQ(snes_mod_runtime_plan_rows_c(rows, 1), 1);
  char name[8];
  // A null version accepts whichever is installed. The results are 1 for present, 0 for a package
  // without that version and -1 for an unknown package, which also empties the name.
  EXPECT_EQ(snes_mod_runtime_have_package_c("pkg", nullptr, name, sizeof name), 1);
  EXPECT_STREQ(name, "pkg");
  EXPECT_EQ(snes_mod_runtime_have_package_c("pkg", "0.9", name, sizeof name), 1);
  EXPECT_EQ(snes_mod_runtime_have_package_c("pkg", "3", name, sizeof name), 0);
  EXPECT_EQ(snes_mod_runtime_have_package_c("none", nullptr, name, sizeof name), -1);
  EXPECT_STREQ(name, "");
}

}  // namespace
