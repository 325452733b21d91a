// The generic mod core's catalogue scan over mods trees in temporary
// folders, and the version and feature choices over the catalogue.
#include "modcore/rmod/rmod_catalog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "modcore/rmod/rmod_select.h"

namespace {

using namespace modcore::rmod;
namespace fs = std::filesystem;

// A manifest the scan accepts, with one target and one feature "f". The tests vary the id, the
// version and the feature's default.
std::string manifest_text(const std::string& id, const std::string& version, bool default_enabled = false) {
  return "format_version = 1\nid = \"" + id + "\"\nversion = \"" + version + "\"\nname = \"P\"\n[[target]]\n" +
         "game_id = \"g\"\nrom_sha256 = \"" + std::string(64, 'a') + "\"\n[[feature]]\nid = \"f\"\nname = \"F\"\n" +
         "default_enabled = " + (default_enabled ? "true" : "false") + "\n";
}

class RmodCatalog : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillon_rmod_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The root is named but not created, which is what the test of a missing root relies on. The
    // context keeps its catalogue and selections between the scans of one test.
    c_.mods_root = dir_ / "mods";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The folder names and the manifest text come in separately so that a test can make them
  // disagree.
  void install(const std::string& pkg, const std::string& version, const std::string& text) {
    const fs::path v = c_.mods_root / "packages" / pkg / version;
    fs::create_directories(v);
    std::ofstream(v / "manifest.toml") << text;
  }
  // An empty string stands for success, so a failure without a message would be taken for one.
  std::string scan_error() {
    std::string e;
    return scan_mod_catalog(c_, e) ? "" : e;
  }
  fs::path dir_;
  ModCoreContext c_;
};

TEST_F(RmodCatalog, AMissingRootIsCreated) {
  EXPECT_EQ(scan_error(), "");
  EXPECT_TRUE(fs::is_directory(c_.mods_root / "packages"));
  EXPECT_TRUE(c_.catalog.empty());
}

TEST_F(RmodCatalog, LinksAreRefusedInTheFirstTwoLevels) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& packages)> plant;
    std::string error;
  } cases[] = {
      {"the packages folder", [&](const fs::path& p) {
         // The link's target lies inside the mods folder, and the link is refused all the same.
         fs::create_directories(c_.mods_root / "real");
         fs::create_directory_symlink(c_.mods_root / "real", p);
       }, "package catalog must be inside the mods directory"},
      {"a package", [&](const fs::path& p) {
         fs::create_directories(p);
         // The link leads to a plain file. Plain files among the packages are ignored, so the
         // error shows that the link test comes before the folder test.
         std::ofstream(dir_ / "plain") << "x";
         fs::create_symlink(dir_ / "plain", p / "pkg");
       }, "package directories cannot be links"},
      {"a version", [&](const fs::path& p) {
         fs::create_directories(p / "pkg");
         fs::create_directory_symlink(dir_, p / "pkg" / "1.0");
       }, "package versions cannot be links"},
      {"the manifest", [&](const fs::path& p) {
         fs::create_directories(p / "pkg" / "1.0");
         // The target is a valid manifest, which leaves the link as the one reason to refuse it.
         std::ofstream(dir_ / "m.toml") << manifest_text("pkg", "1.0");
         fs::create_symlink(dir_ / "m.toml", p / "pkg" / "1.0" / "manifest.toml");
       }, "manifest cannot be a link"},
      {"beside the manifest (not looked at)", [&](const fs::path& p) {
         fs::create_directories(p / "pkg" / "1.0");
         std::ofstream(p / "pkg" / "1.0" / "manifest.toml") << manifest_text("pkg", "1.0");
         fs::create_symlink("/etc", p / "pkg" / "1.0" / "data");
       }, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Clears the previous case's tree. remove_all deletes a link itself and does not follow it, so
    // the targets, among them dir_ and /etc, are not touched.
    fs::remove_all(c_.mods_root);
    fs::create_directories(c_.mods_root);
    k.plant(c_.mods_root / "packages");
    EXPECT_EQ(scan_error(), k.error);
  }
}

TEST_F(RmodCatalog, VersionsAndNames) {
  install("pkg", "1.9.0", manifest_text("pkg", "1.9.0"));
  install("pkg", "1.10.0", manifest_text("pkg", "1.10.0"));
  fs::create_directories(c_.mods_root / "packages" / "pkg" / "2.0");                    // no manifest
  fs::create_directories(c_.mods_root / "packages" / "pkg" / "3.0" / "manifest.toml");  // not a file
  fs::create_directories(c_.mods_root / "packages" / "Empty");
  std::ofstream(c_.mods_root / "packages" / "README") << "ignored";
  ASSERT_EQ(scan_error(), "");
  // A package folder without versions gives no catalogue entry, and its capital letter is no
  // error.
  ASSERT_EQ(c_.catalog.size(), 1u);
  // The two folders without a manifest file are passed over without failing the scan.
  ASSERT_EQ(c_.catalog["pkg"].size(), 2u);
  // Versions are ordered newest first, with their parts compared as numbers: 10 is above 9, while
  // text order would put "1.9.0" first.
  EXPECT_EQ(c_.catalog["pkg"].begin()->first, "1.10.0");
  EXPECT_EQ(c_.catalog["pkg"]["1.9.0"].directory, c_.mods_root / "packages" / "pkg" / "1.9.0");

  // The folder name has to equal the manifest's id exactly; a difference in case is enough to
  // fail.
  install("Upper", "1.0", manifest_text("upper", "1.0"));
  EXPECT_EQ(scan_error(), "package directory does not match manifest: " +
                              (c_.mods_root / "packages" / "Upper" / "1.0" / "manifest.toml").string());
  // One bad package fails the whole scan, so it has to go before the next error can be seen.
  fs::remove_all(c_.mods_root / "packages" / "Upper");
  install("bad", "1.0", "format_version = 7\n");
  EXPECT_EQ(scan_error(), "invalid or unsupported manifest field 'format_version' on line 1");
}

TEST_F(RmodCatalog, TheVersionInEffect) {
  install("pkg", "1.9", manifest_text("pkg", "1.9", true));
  install("pkg", "1.10", manifest_text("pkg", "1.10", true));
  ASSERT_EQ(scan_error(), "");
  // With nothing selected the lower version is in effect, although the catalogue lists 1.10 first.
  EXPECT_EQ(selected_manifest(c_, "pkg")->version, "1.9");
  EXPECT_EQ(selected_manifest(c_, "none"), nullptr);
  // selected_version gives a reference into the context's selections, so assigning to it is how a
  // version is chosen.
  selected_version(c_, "pkg") = "1.10";
  EXPECT_EQ(selected_manifest(c_, "pkg")->version, "1.10");
  fs::remove_all(c_.mods_root / "packages" / "pkg" / "1.10");
  ASSERT_EQ(scan_error(), "");
  // The chosen version is gone from the disk, so the package falls back to the one that is left.
  EXPECT_EQ(selected_manifest(c_, "pkg")->version, "1.9");
  EXPECT_EQ(c_.selections["pkg"].version, "1.10") << "the selection is not corrected";
}

TEST_F(RmodCatalog, AnUntouchedFeatureFollowsTheDefault) {
  install("pkg", "1.0", manifest_text("pkg", "1.0", true));
  ASSERT_EQ(scan_error(), "");
  const ModManifest* m = selected_manifest(c_, "pkg");
  EXPECT_TRUE(feature_enabled(c_, *m, m->features[0]));
  EXPECT_EQ(c_.selections["pkg"].version, "1.0") << "asking records the version";
  // Same version with the opposite default. The earlier question recorded the version but no
  // choice for the feature, so the answer has to change with the manifest.
  std::ofstream(c_.mods_root / "packages" / "pkg" / "1.0" / "manifest.toml") << manifest_text("pkg", "1.0", false);
  ASSERT_EQ(scan_error(), "");
  // The scan fills the catalogue anew, so the manifest is looked up again and the old pointer is
  // not used.
  m = selected_manifest(c_, "pkg");
  EXPECT_FALSE(feature_enabled(c_, *m, m->features[0]));
  ModFeatureSelection& f = feature_selection(c_.selections["pkg"], "f");
  // explicit_ is what sets a user's choice apart from the default. The manifest's default goes
  // back to true below, so the final false can come from this choice alone.
  f.explicit_ = true;
  f.enabled = false;
  std::ofstream(c_.mods_root / "packages" / "pkg" / "1.0" / "manifest.toml") << manifest_text("pkg", "1.0", true);
  ASSERT_EQ(scan_error(), "");
  m = selected_manifest(c_, "pkg");
  EXPECT_FALSE(feature_enabled(c_, *m, m->features[0])) << "a user's choice sticks";
  EXPECT_EQ(find_plugin(c_, "x"), nullptr);
}

TEST(RmodPaths, StrictlyInside) {
  // The inner path need not exist, but the root must: the last case fails although its text lies
  // below the root's.
  EXPECT_TRUE(is_strictly_inside("/tmp", "/tmp/a/b"));
  EXPECT_FALSE(is_strictly_inside("/tmp", "/tmp"));
  // The ".." is resolved before the comparison; as plain text the path would seem to lie inside.
  EXPECT_FALSE(is_strictly_inside("/tmp", "/tmp/../etc"));
  EXPECT_FALSE(is_strictly_inside("/nonexistent-root", "/nonexistent-root/a"));
}

}  // namespace
