// Start-up, the catalogue scan with the built-in package, removal, and the
// package variants handed to the variant registry.
#include "mods/catalogue.h"

#include <gtest/gtest.h>

#include "mods/provider.h"
#include "mods/resolve.h"
#include "replay/variants.h"
#include "tests/mods/mods_tree.h"

namespace {

using namespace mods;
using mods_tree::feature;
using mods_tree::Tree;
namespace fs = std::filesystem;

// Folds success flag and message into one string, so a single comparison with "" checks both. Each
// call starts the one shared runtime state again from what the given root holds at that moment.
std::string start(const fs::path& root, const std::string& sha = mods_tree::kSha) {
  std::string error;
  return mod_runtime_initialize(root, mods_tree::kGame, sha, &error) ? "" : error;
}

TEST(Catalogue, StartUp) {
  Tree tree;
  const fs::path root = tree.root / "missing" / "root";
  EXPECT_EQ(start(root), "");
  EXPECT_FALSE(fs::exists(root)) << "a start makes nothing; an install makes the folders it needs";
  ModRuntimeState& s = mod_runtime_state();
  // The root does not exist, so the single entry is the built-in package. This has to be an
  // ASSERT: the at() calls below throw when the entry is absent.
  ASSERT_EQ(s.packages.size(), 1u);
  const ModPackageVersion& builtin = s.packages.at(kCoveragePackageId).at("1.0.0");
  EXPECT_TRUE(builtin.engine_owned);
  EXPECT_EQ(builtin.features.at(0).name, "Coverage Capture");
  EXPECT_EQ(builtin.targets.at(0).game_id, mods_tree::kGame);
  EXPECT_TRUE(s.initialized);

  // 64 characters is the right length for a SHA-256 in hex; the capital letters are what gets
  // refused.
  EXPECT_EQ(start(root, std::string(64, 'A')), "invalid SNES mod target identity");
  // The start above had set this flag, so a failed start clears it and does not leave the earlier
  // success standing.
  EXPECT_FALSE(mod_runtime_state().initialized);
  EXPECT_EQ(std::string(snes_mod_runtime_last_error()), "invalid SNES mod target identity");

  // A missing packages folder is fine, but a plain file of that name is an error, reported with
  // its path and the system's reason.
  Tree file_tree;
  std::ofstream(file_tree.root / "packages") << "x";
  EXPECT_EQ(start(file_tree.root), "cannot scan mods directory: " + (file_tree.root / "packages").native() +
                                       ": Not a directory");
}

TEST(Catalogue, ScanRules) {
  Tree tree;
  fs::create_directories(tree.root / "packages" / "empty" / "1.0");  // no manifest: ignored
  tree.package("good", "1.0", feature("f"));
  EXPECT_EQ(start(tree.root), "");
  EXPECT_EQ(mod_runtime_state().packages.count("empty"), 0u);
  EXPECT_EQ(mod_runtime_state().packages.at("good").at("1.0").root, tree.root / "packages" / "good" / "1.0");

  // A folder that does not match its manifest, or claims the built-in id,
  // is set aside alone (set_aside_test.cpp); the start goes on.
  tree.package("other", "1.0", feature("f"), true, "mismatch");
  EXPECT_EQ(start(tree.root), "");
  // The one entry belongs to the mismatched folder. The folder without a manifest is still in the
  // tree and adds none.
  EXPECT_EQ(mod_runtime_state().load_errors.size(), 1u);
  EXPECT_EQ(mod_runtime_state().packages.count("good"), 1u);
}

TEST(Catalogue, Removal) {
  Tree tree;
  tree.package("pkg", "1", feature("f", "default_enabled = true\n"));
  tree.package("pkg", "2", feature("f", "default_enabled = true\n"));
  ASSERT_EQ(start(tree.root), "");
  ModRuntimeState& s = mod_runtime_state();
  // Version 2 is the active one and its feature is on by default, which is enough to block removal
  // without any stored choice.
  EXPECT_EQ(provider_remove(nullptr, "pkg", "2"), 0);
  EXPECT_EQ(s.last_error, "Disable this package's features before removing it.");
  EXPECT_EQ(provider_remove(nullptr, "pkg", "1"), 1);  // not the active version
  EXPECT_FALSE(fs::exists(tree.root / "packages/pkg/1"));
  // A successful removal also clears the refusal left by the call before it.
  EXPECT_EQ(s.last_error, "");
  // A marker text shows that refusing the built-in package returns 0 without touching last_error.
  s.last_error = "kept";
  EXPECT_EQ(provider_remove(nullptr, kCoveragePackageId, "1.0.0"), 0);
  EXPECT_EQ(s.last_error, "kept");
  // As a path component, packages/pkg/.. would name the packages folder itself.
  EXPECT_EQ(provider_remove(nullptr, "pkg", ".."), 0);
  EXPECT_EQ(s.last_error, "Cannot remove package version.");

  // A package folder that is a link to an outside tree is never deleted
  // through.
  Tree outside;
  fs::create_directories(outside.root / "9");
  std::ofstream(outside.root / "9" / "keep.txt") << "x";
  // Through this link packages/linked/9 resolves to the outside folder 9, so a recursive delete by
  // that path would take keep.txt with it.
  fs::create_directory_symlink(outside.root, tree.root / "packages" / "linked");
  EXPECT_EQ(provider_remove(nullptr, "linked", "9"), 0);
  EXPECT_EQ(s.last_error, "Cannot remove package version.");
  EXPECT_TRUE(fs::exists(outside.root / "9" / "keep.txt"));

  // Removed by another window since this one listed it: said so, and the
  // list no longer holds it; its enabled features do not stand in the way.
  tree.package("gone", "1", feature("f", "default_enabled = true\n"));
  ASSERT_EQ(start(tree.root), "");
  ASSERT_EQ(s.packages.count("gone"), 1u);
  // Deleted behind the catalogue's back: the entry in memory is now stale, which is the state the
  // next call has to notice.
  fs::remove_all(tree.root / "packages/gone");
  EXPECT_EQ(provider_remove(nullptr, "gone", "1"), 0);
  EXPECT_EQ(s.last_error, "gone 1 is no longer installed.");
  EXPECT_EQ(s.packages.count("gone"), 0u);
  // The first refusal dropped the entry, so the same call now gets the general message for a
  // version that is not listed.
  EXPECT_EQ(provider_remove(nullptr, "gone", "1"), 0);
  EXPECT_EQ(s.last_error, "Cannot remove package version.");
  // Ticked in a window that still lists it: refused alike.
  tree.package("gone", "1", feature("f", "default_enabled = false\n"));
  ASSERT_EQ(start(tree.root), "");
  fs::remove_all(tree.root / "packages/gone");
  // The call passes no version; the "1" in the message comes from the version still listed.
  EXPECT_EQ(provider_feature_enable(nullptr, "gone", "f", 1), 0);
  EXPECT_EQ(s.last_error, "gone 1 is no longer installed.");
  EXPECT_EQ(s.packages.count("gone"), 0u);
}

TEST(PackageVariants, RegisteredFromTheActiveVersion) {
  // The variant registry outlives a single test, so it is emptied here and again at the end.
  variant_reset_for_test();
  variant_register_builtin("main-game", nullptr, nullptr, nullptr, 0, 0, 0, 0);
  Tree tree;
  const std::string digest(64, 'c');
  std::string pokes;
  // to_string writes decimal, so the text runs from "256=0," to "263=7,". The trailing comma does
  // not count as a ninth poke.
  for (int i = 0; i < 8; i++) pokes += std::to_string(0x100 + i) + "=" + std::to_string(i) + ",";
  // The tables refer to each other by id: v-pinned takes its source digest from the external_rom
  // "pinned" and its target digest and file from the patch "p", while v-plain names a ROM without
  // a digest.
  const std::string variants =
      "[[external_rom]]\nfeature = \"f\"\nid = \"plain\"\nlabel = \"Plain\"\n"
      "[[external_rom]]\nfeature = \"f\"\nid = \"pinned\"\nlabel = \"Pinned\"\nsha256 = \"" + digest + "\"\n"
      "[[patch]]\nfeature = \"f\"\nid = \"p\"\nfile = \"patches/v.bps\"\ntarget_sha256 = \"" + digest + "\"\n"
      "[[variant]]\nfeature = \"f\"\nid = \"main-game\"\nmodule = \"m\"\n"
      "[[variant]]\nfeature = \"f\"\nid = \"v-plain\"\nmodule = \"m\"\nsource_rom = \"plain\"\n"
      "[[variant]]\nfeature = \"f\"\nid = \"v-pinned\"\nmodule = \"m\"\nsource_rom = \"pinned\"\npatch = \"p\"\n"
      "boot_pokes = \"" + pokes + "\"\nboot_entry = 0x8000\n";
  tree.package("pkg", "1", feature("f") + variants);
  tree.package("pkg", "0", feature("f") + "[[variant]]\nfeature = \"f\"\nid = \"old\"\nmodule = \"m\"\n");
  // A collision with a builtin id does not fail the start; it only shows on stderr, hence the
  // capture.
  testing::internal::CaptureStderr();
  ASSERT_EQ(start(tree.root), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("collides with the title's builtin variant"), std::string::npos);
  EXPECT_EQ(variant_find("old"), nullptr);  // not the active version
  const GameVariant* plain = variant_find("v-plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->has_source_sha256, 0u);
  EXPECT_STREQ(plain->package, "pkg");
  const GameVariant* pinned = variant_find("v-pinned");
  ASSERT_NE(pinned, nullptr);
  EXPECT_EQ(pinned->has_source_sha256, 1u);
  // Two hex digits make one byte, so the leading "cc" of the digest becomes 0xCC.
  EXPECT_EQ(pinned->source_sha256[0], 0xCC);
  EXPECT_EQ(pinned->has_target_sha256, 1u);
  // The manifest's relative file name is resolved against the folder of its own package version.
  EXPECT_EQ(std::string(pinned->patch_path), (tree.root / "packages/pkg/1/patches/v.bps").native());
  EXPECT_EQ(pinned->boot_policy.poke_count, 8u);
  // The last pair, "263=7", read as decimal: 263 is 0x107.
  EXPECT_EQ(pinned->boot_policy.pokes[7].address, 0x107u);
  EXPECT_EQ(pinned->boot_policy.boot_entry, 0x8000u);
  EXPECT_STREQ(pinned->status, "not yet checked");
  variant_reset_for_test();
}

}  // namespace
