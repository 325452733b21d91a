// The provider table on trees built here: its fixed slots, the records the
// list operations fill, the change operations and the two companions; then
// the launcher's road through the table from C, directly and composed with
// a second provider.
#include "mods/provider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "mods/archives.h"
#include "mods/catalogue.h"
#include "mods/mod_runtime.h"
#include "runtime/exec/modhooks/modhooks.h"
#include "tests/mods/mods_tree.h"
#include "tests/mods/provider_road.h"

namespace {

using namespace mods;
using mods_tree::feature;
using mods_tree::Tree;
namespace fs = std::filesystem;

// The table can be fetched before initialisation, when snes_mod_runtime_provider() still returns
// null.
const RecompLauncherCModProvider& P() { return *snes_mod_runtime_provider_table(); }

// A failed assertion leaves only this helper, so the test that called it goes on.
void start(const Tree& tree) {
  std::string error;
  ASSERT_TRUE(mod_runtime_initialize(tree.root, mods_tree::kGame, mods_tree::kSha, &error)) << error;
}

// No "required" key is written, and the tests expect such a resource to be required. Pass it in
// the extra text to make the resource optional.
std::string resource(const std::string& feature_id, const std::string& id, const std::string& extra = "") {
  return "[[resource]]\nfeature = \"" + feature_id + "\"\nid = \"" + id + "\"\nlabel = \"" + id + "\"\n" + extra;
}

TEST(Provider, FixedSlots) {
  // Other tests in the same process may have initialised the runtime, and the null provider below
  // needs a state that is not.
  reset_mod_runtime_state();
  const RecompLauncherCModProvider& p = P();
  EXPECT_EQ(snes_mod_runtime_provider(), nullptr);  // before initialisation
  EXPECT_EQ(p.context, nullptr);
  EXPECT_STREQ(p.archive_extension, ".snesmod");
  EXPECT_STREQ(p.archive_label, "Quillon mod package (.snesmod)");
  EXPECT_EQ(p.flags[0], 0u);
  EXPECT_EQ(p.flags[1], 0u);
  EXPECT_EQ(p.commit_staged, nullptr);
  // The package folders set aside are listed (set_aside_test.cpp).
  EXPECT_NE(p.load_error_count, nullptr);
  EXPECT_NE(p.load_error_get, nullptr);
  for (void* slot : p.further) EXPECT_EQ(slot, nullptr);
  RecompLauncherCModOption option;
  RecompLauncherCModChoice choice;
  // Options belong to features here, so the package-level reads answer 0 whatever is asked.
  EXPECT_EQ(p.package_option_get(nullptr, "x", 0, &option), 0);
  EXPECT_EQ(p.package_option_choice_get(nullptr, "x", "o", 0, &choice), 0);
  // The lists answer before initialisation, empty.
  EXPECT_EQ(p.package_count(nullptr), 0);
  EXPECT_EQ(p.feature_count(nullptr), 0);
  EXPECT_EQ(p.version_count(nullptr, "x"), 0);
}

TEST(Provider, EngineOwnedPackageAlone) {
  Tree tree;
  start(tree);
  const RecompLauncherCModProvider* p = snes_mod_runtime_provider();
  ASSERT_EQ(p, &P());
  // No package is installed, yet one feature is listed: the engine's own, whose package does not
  // show in the package list.
  EXPECT_EQ(p->package_count(nullptr), 0);
  ASSERT_EQ(p->feature_count(nullptr), 1);
  RecompLauncherCModFeature f;
  // The fill makes the zero in the reserved field below prove that the call cleared the record.
  std::memset(&f, 0x5A, sizeof f);
  ASSERT_EQ(p->feature_get(nullptr, 0, &f), 1);
  EXPECT_STREQ(f.package_id, kCoveragePackageId);
  EXPECT_STREQ(f.feature_id, "capture");
  EXPECT_EQ(f.hidden, 1u);
  EXPECT_EQ(f.enabled, 0u);
  EXPECT_STREQ(f.status, "Disabled (default)");
  EXPECT_EQ(f.reserved[0], 0);  // zero-filled
  // Both ends of the index range are refused, just past the last entry and below zero.
  EXPECT_EQ(p->feature_get(nullptr, 1, &f), 0);
  EXPECT_EQ(p->feature_get(nullptr, -1, &f), 0);
}

TEST(Provider, Records) {
  Tree tree;
  tree.package("base", "1", feature("one") + feature("two"));
  tree.package("user", "1",
               feature("f", "author = \"Feature author\"\nrequires = \"base/one,base/two\"\n") +
                   "[[option]]\nfeature = \"f\"\nid = \"mode\"\nlabel = \"Mode\"\ntype = \"choice\"\n"
                   "default = \"a\"\n[[option.choice]]\nvalue = \"a\"\nlabel = \"A\"\n[[option.choice]]\nvalue = \"b\"\n"
                   "label = \"B\"\n" +
                   resource("f", "data", "shared_key = \"common\"\n"));
  tree.package("other", "1", feature("g") + resource("g", "copy", "shared_key = \"common\"\n"));
  start(tree);
  const RecompLauncherCModProvider& p = P();
  // Packages are listed by id and not in the order they were written: base, other, user. That puts
  // "user" at index 2.
  ASSERT_EQ(p.package_count(nullptr), 3);
  RecompLauncherCModPackage pkg;
  ASSERT_EQ(p.package_get(nullptr, 2, &pkg), 1);
  EXPECT_STREQ(pkg.id, "user");
  EXPECT_EQ(pkg.option_count, 1);
  EXPECT_EQ(pkg.removable, 1u);
  EXPECT_STREQ(pkg.status, "Installed");

  RecompLauncherCModFeature f;
  ASSERT_EQ(p.feature_get(nullptr, 4, &f), 1);  // base one, two, coverage capture, other g, user f
  EXPECT_STREQ(f.feature_id, "f");
  // The manifest gives no description, so this text comes from the requirements alone, with the
  // package's name followed by the feature's in brackets.
  EXPECT_STREQ(f.description, "Requires base (one name). Requires base (two name).");
  EXPECT_STREQ(f.author, "Feature author");
  EXPECT_EQ(f.option_count, 1u);

  RecompLauncherCModOption o;
  ASSERT_EQ(p.feature_option_get(nullptr, "user", "f", 0, &o), 1);
  EXPECT_STREQ(o.value, "a");
  EXPECT_EQ(o.kind, 1u);
  EXPECT_EQ(o.choice_count, 2u);
  RecompLauncherCModChoice c;
  ASSERT_EQ(p.feature_choice_get(nullptr, "user", "f", "mode", 1, &c), 1);
  EXPECT_STREQ(c.label, "B");
  EXPECT_EQ(p.feature_choice_get(nullptr, "user", "f", "mode", 2, &c), 0);

  // A shared key: one path for every feature that shares it.
  ASSERT_EQ(p.feature_resource_set_path(nullptr, "user", "f", "data", "/picked/file"), 1);
  RecompLauncherCModResource r;
  ASSERT_EQ(p.feature_resource_get(nullptr, "other", "g", 0, &r), 1);
  EXPECT_STREQ(r.path, "/picked/file");
  EXPECT_STREQ(r.status, "File not found");
  EXPECT_EQ(r.ready, 0u);
  EXPECT_EQ(r.required, 1u);

  // Enabling "f" enables what it requires; the package then reads as
  // needing attention while the shared file is missing.
  ASSERT_EQ(p.feature_enable(nullptr, "user", "f", 1), 1);
  // Only "user" was enabled by hand, so "base" being on comes from the requirement.
  ASSERT_EQ(p.package_get(nullptr, 0, &pkg), 1);
  EXPECT_STREQ(pkg.id, "base");
  EXPECT_EQ(pkg.any_enabled, 1u);
  EXPECT_STREQ(pkg.status, "Enabled");
  ASSERT_EQ(p.package_get(nullptr, 2, &pkg), 1);
  EXPECT_STREQ(pkg.status, "Needs attention");
  ASSERT_EQ(p.feature_get(nullptr, 4, &f), 1);
  EXPECT_STREQ(f.status, "Needs attention");

  ModRuntimeState& s = mod_runtime_state();
  // Each refusal leaves its reason in the last error. The option check names the option by its
  // label "Mode", not by its id, and the accepted change clears the text.
  EXPECT_EQ(p.select(nullptr, "user", "9"), 0);
  EXPECT_EQ(s.last_error, "Unknown package version.");
  // The option exists on the feature, but setting it through the package is refused all the same.
  EXPECT_EQ(p.set_option(nullptr, "user", "mode", "b"), 0);
  EXPECT_EQ(s.last_error, "Package-level options are not used; edit the feature.");
  EXPECT_EQ(p.feature_set_option(nullptr, "user", "f", "mode", "c"), 0);
  EXPECT_EQ(s.last_error, "Mode has an unknown choice");
  EXPECT_EQ(p.feature_set_option(nullptr, "user", "f", "mode", "b"), 1);
  EXPECT_EQ(s.last_error, "");
  // Two bytes hold "b" and the terminator exactly.
  char value[2];
  ASSERT_EQ(snes_mod_runtime_feature_option_value_c("user", "f", "mode", value, sizeof value), 1);
  EXPECT_STREQ(value, "b");
  EXPECT_EQ(snes_mod_runtime_feature_option_value_c("user", "f", "none", value, sizeof value), 0);

  // Switching the package off cascades through the requirement.
  ASSERT_EQ(p.enable(nullptr, "base", 0), 1);
  ASSERT_EQ(p.feature_get(nullptr, 4, &f), 1);
  EXPECT_EQ(f.enabled, 0u);
}

TEST(Provider, Versions) {
  Tree tree;
  tree.package("pkg", "1", feature("f"));
  tree.package("pkg", "2", feature("f"));
  tree.package("pkg", "3", feature("f"));
  start(tree);
  const RecompLauncherCModProvider& p = P();
  ASSERT_EQ(p.select(nullptr, "pkg", "3"), 1);
  // The selected version is removed behind the program's back and the catalogue scanned again, so
  // the selection now names a version that is gone.
  fs::remove_all(tree.root / "packages/pkg/3");
  ASSERT_EQ(scan_package_catalogue(mod_runtime_state(), nullptr), true);
  ASSERT_EQ(p.version_count(nullptr, "pkg"), 2);
  RecompLauncherCModVersion v;
  // Versions are listed in ascending order, which puts "2" at index 1.
  ASSERT_EQ(p.version_get(nullptr, "pkg", 1, &v), 1);
  EXPECT_STREQ(v.version, "2");
  EXPECT_EQ(v.selected, 1u);  // the greatest remaining version
  EXPECT_EQ(v.disabled, 1u);  // no feature on
  ASSERT_EQ(p.version_get(nullptr, "pkg", 0, &v), 1);
  EXPECT_EQ(v.selected, 0u);
  EXPECT_EQ(p.version_get(nullptr, "pkg", 2, &v), 0);
  EXPECT_EQ(p.version_get(nullptr, "none", 0, &v), 0);
}

// Variants and legacy patches do nothing in this program: the feature says
// so, and a patch made for another image is named.
TEST(Provider, FeaturesThisProgramDoesNotApplySaySo) {
  Tree tree;
  const std::string patch = "[[patch]]\nfeature = \"p\"\nid = \"fix\"\nfile = \"fix.ips\"\ntarget_sha256 = \"";
  // Four features cover the cases: nothing special, a variant, a patch for another image, and a
  // patch whose target is the running one. The last two differ only in whether the patch is named.
  tree.package("pkg", "1",
               feature("plain") + feature("v") + "[[variant]]\nfeature = \"v\"\nid = \"hard\"\nmodule = \"m\"\n" +
                   feature("p") + patch + std::string(64, 'b') + "\"\n" + feature("own") +
                   "[[patch]]\nfeature = \"own\"\nid = \"fix\"\nfile = \"fix.ips\"\ntarget_sha256 = \"" +
                   mods_tree::kSha + "\"\n");
  start(tree);
  const RecompLauncherCModProvider& p = P();
  std::map<std::string, std::string> status;
  RecompLauncherCModFeature f{};
  // The loop relies on the first index past the end answering 0. A feature that was not listed
  // would read as an empty status below and fail its comparison.
  for (int32_t i = 0; p.feature_get(nullptr, i, &f); ++i) status[f.feature_id] = f.status;
  EXPECT_EQ(status["plain"], "Disabled");
  EXPECT_EQ(status["v"], "Disabled. Not applied in this program: nothing here selects a package variant.");
  EXPECT_EQ(status["p"],
            "Disabled. Not applied in this program: patched-ROM files are not applied. Patch \"fix\" is made for "
            "another image.");
  EXPECT_EQ(status["own"], "Disabled. Not applied in this program: patched-ROM files are not applied.");
}

TEST(Provider, MissingFiles) {
  Tree tree;
  tree.package("pkg", "1",
               feature("first") + feature("second-long-name") + feature("ok") + feature("t3") +
                   resource("first", "a") + resource("second-long-name", "b") + resource("t3", "c") +
                   resource("ok", "d", "required = false\n"));
  start(tree);
  // Nine bytes hold "first,t3" and the terminator exactly. The long name between them does not fit
  // and is passed over, while the shorter one after it is still added.
  char out[9];
  EXPECT_EQ(snes_mod_runtime_missing_files_c("pkg", out, 9), 3);
  EXPECT_STREQ(out, "first,t3");
  // The result stays 3 however few names fit, so it counts the features with missing files and not
  // the names written. Feature "ok" is left out because its resource is not required.
  EXPECT_EQ(snes_mod_runtime_missing_files_c("pkg", out, 6), 3);
  EXPECT_STREQ(out, "first");
  EXPECT_EQ(snes_mod_runtime_missing_files_c("none", out, sizeof out), 0);
  EXPECT_STREQ(out, "");
}

// The launcher's road from C, through this table and through a composed
// table whose second provider owns another package.
class ProviderRoad : public ::testing::TestWithParam<bool> {};

int32_t fake_package_count(void*) { return 1; }
int32_t fake_package_get(void*, int32_t index, RecompLauncherCModPackage* out) {
  if (index != 0) return 0;
  std::snprintf(out->id, sizeof out->id, "%s", "fake.pkg");
  return 1;
}
// The road itself sees counts of 1 and 0, so 99 can only have come from this provider.
uint32_t fake_issue_count(void*, const char*, const char*) { return 99; }

TEST_P(ProviderRoad, InstallEnableConfigureCommit) {
  // The second folder holds the source, the archive and the picked file. The mods root starts
  // empty, so the package can only get there through the install step.
  Tree tree, scratch;
  start(tree);
  const fs::path src = scratch.root / "src";
  fs::create_directories(src);
  std::ofstream(src / "manifest.toml")
      << "format_version = 1\nid = \"road.pkg\"\nversion = \"1\"\nname = \"Road\"\n[[target]]\ngame_id = \""
      << mods_tree::kGame << "\"\nrom_sha256 = \"" << mods_tree::kSha << "\"\n"
      << feature("f") << "[[option]]\nfeature = \"f\"\nid = \"level\"\nlabel = \"Level\"\ntype = \"integer\"\n"
      << "default = 0\nmin = 0\nmax = 3\n" << resource("f", "data");
  std::vector<uint8_t> bytes;
  // The archive is packed from a folder by the program's own packer, so the install reads what
  // that packer wrote.
  ASSERT_TRUE(pack_package_directory(src, bytes, nullptr));
  const fs::path archive = scratch.root / "road.snesmod";
  std::ofstream(archive, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  // The required resource needs a file that exists, or the issue would stand and the final commit
  // would be refused.
  std::ofstream(scratch.root / "data.bin") << "d";

  // The other slots stay null, so the composed table has to work with a second provider that
  // offers only these three.
  RecompLauncherCModProvider fake{};
  fake.package_count = fake_package_count;
  fake.package_get = fake_package_get;
  fake.feature_issue_count = fake_issue_count;
  const RecompLauncherCModProvider* table = snes_mod_runtime_provider();
  if (GetParam()) table = mods_provider_compose(table, &fake);
  // The buffer starts empty because the road writes to it only when a step fails.
  char failure[256] = "";
  EXPECT_EQ(provider_road_run(table, archive.c_str(), (scratch.root / "data.bin").c_str(), failure, sizeof failure),
            1)
      << failure;
  if (GetParam()) {
    // A call for "fake.pkg" must reach the second provider, through the composed table's own
    // context.
    EXPECT_EQ(table->feature_issue_count(table->context, "fake.pkg", "x"), 99u);
  }
}

INSTANTIATE_TEST_SUITE_P(DirectAndComposed, ProviderRoad, ::testing::Values(false, true));

}  // namespace
