// One broken package is set aside alone, listed with its folder and reason
// and removable, while every other package works; ids the launcher's
// records cannot carry are refused with the reason; a file the runtime
// reads that is not a regular file is refused at once with its path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "mods/archives.h"
#include "mods/catalogue.h"
#include "mods/commit.h"
#include "mods/mod_runtime.h"
#include "mods/provider.h"
#include "mods/resolve.h"
#include "runtime/exec/modhooks/modhooks.h"
#include "tests/mods/mods_tree.h"

namespace {

using namespace mods;
using mods_tree::feature;
using mods_tree::Tree;
namespace fs = std::filesystem;

// ASSERT_TRUE needs a function returning void, and when it fails it leaves only this helper: the
// calling test goes on with whatever state there is.
void start(const Tree& tree) {
  std::string error;
  ASSERT_TRUE(mod_runtime_initialize(tree.root, mods_tree::kGame, mods_tree::kSha, &error)) << error;
}

// A stream does not create folders, so the parents are made first. Binary mode lets the same
// helper carry zip bytes, and the temporary stream closes at the end of the statement, so the file
// is complete before anything reads it.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

const std::string kHead = "format_version = 1\nid = \"bad\"\nversion = \"1\"\nname = \"Bad\"\n[[target]]\n"
                          "game_id = \"vornhollow\"\nrom_sha256 = \"" + mods_tree::kSha + "\"\n";

struct Broken {
  const char* what;
  std::string manifest;
  std::string reason;
};

TEST(SetAside, OneBrokenPackageAloneWhileAGoodOneApplies) {
  const Broken cases[] = {
      {"format version 2", "format_version = 2\n", "invalid or unsupported manifest field 'format_version' on line 1"},
      {"an invalid line", kHead + "just words\n" + feature("f"), "invalid manifest line 8"},
      {"a patch path outside", kHead + feature("f") + "[[patch]]\nfeature = \"f\"\nid = \"p\"\nfile = \"../x.ips\"\n",
       "manifest has an invalid patch"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.package("good", "1.0", feature("f", "default_enabled = true\n"));
    const fs::path bad = tree.root / "packages" / "bad" / "1";
    write(bad / "manifest.toml", c.manifest);
    start(tree);
    ModRuntimeState& s = mod_runtime_state();
    EXPECT_EQ(s.packages.count("good"), 1u);
    ASSERT_EQ(s.load_errors.size(), 1u);
    EXPECT_EQ(s.load_errors[0].folder, bad);
    EXPECT_EQ(s.load_errors[0].reason, c.reason);
    EXPECT_EQ(snes_mod_runtime_commit_c(""), 1) << s.last_error;
    ASSERT_EQ(s.activation_plan.ok, true);

    // The launcher lists it with its folder through the composed table,
    // and removes it there.
    RecompLauncherCModProvider other{};
    // `other` is value-initialised, so its function pointers are null and the answers below have
    // to come from the runtime's own provider.
    const RecompLauncherCModProvider* p = mods_provider_compose(snes_mod_runtime_provider(), &other);
    ASSERT_EQ(p->load_error_count(p->context), 1);
    RecompLauncherCModLoadError e{};
    // The getter's parameter is typed as an issue record while a load error is read back, hence
    // the cast.
    ASSERT_EQ(p->load_error_get(p->context, 0, reinterpret_cast<RecompLauncherCModIssue*>(&e)), 1);
    EXPECT_EQ(e.severity, 2);
    EXPECT_EQ(std::string(e.package), bad.native());
    EXPECT_EQ(std::string(e.message), c.reason);
    // The first case's manifest names no id or version, so removal has to find the package by its
    // folder names, "bad" and "1".
    EXPECT_EQ(p->remove(p->context, "bad", "1"), 1) << p->last_error(p->context);
    EXPECT_FALSE(fs::exists(bad));
    EXPECT_EQ(p->load_error_count(p->context), 0);
    EXPECT_EQ(s.packages.count("good"), 1u);
  }
}

TEST(SetAside, FoldersThatDoNotMatchOrClaimTheBuiltInAreSetAside) {
  Tree tree;
  tree.package("good", "1.0", feature("f"));
  const fs::path wrong = tree.package("other", "1.0", feature("f"), true, "mismatch");
  const fs::path builtin = tree.package(kCoveragePackageId, "1.0.0", feature("capture"));
  start(tree);
  ModRuntimeState& s = mod_runtime_state();
  EXPECT_EQ(s.packages.count("good"), 1u);
  ASSERT_EQ(s.load_errors.size(), 2u);
  std::map<std::string, std::string> why;
  // Keyed by folder, so the checks do not depend on the order of the scan; a folder that was not
  // listed yields an empty reason and fails its compare.
  for (const PackageLoadError& e : s.load_errors) why[e.folder.native()] = e.reason;
  EXPECT_EQ(why[wrong.native()], "package directory does not match manifest: " + (wrong / "manifest.toml").native());
  EXPECT_EQ(why[builtin.native()], "Coverage Capture is an engine-owned mod; it cannot be replaced by a package.");
}

// The id rule takes 1 to 96 characters; the launcher's records carry 95.
TEST(SetAside, EveryIdEitherWorksEndToEndOrIsRefusedWithTheReason) {
  const std::string longest(95, 'p'), too_long(96, 'q');
  Tree tree;
  tree.package(longest, "1.0", feature(longest));
  tree.package(too_long, "1.0", feature("f"));
  start(tree);
  ModRuntimeState& s = mod_runtime_state();
  ASSERT_EQ(s.load_errors.size(), 1u);
  EXPECT_EQ(s.load_errors[0].reason, "package id \"" + too_long + "\" is 96 characters long; this program takes at most 95");

  // Enabled, disabled and removed by the ids the launcher reads back.
  RecompLauncherCModProvider other{};
  const RecompLauncherCModProvider* p = mods_provider_compose(snes_mod_runtime_provider(), &other);
  RecompLauncherCModFeature f{};
  int32_t at = -1;
  // f is overwritten on each turn and ends as the last feature read, so only the index is kept and
  // the record is fetched again below. Without a match the index stays -1.
  for (int32_t i = 0; i < p->feature_count(p->context); ++i)
    if (p->feature_get(p->context, i, &f) && std::string(f.package_id) == longest) at = i;
  ASSERT_GE(at, 0);
  ASSERT_EQ(p->feature_get(p->context, at, &f), 1);
  EXPECT_EQ(std::string(f.feature_id), longest);
  // The ids go back in as the record gave them, so an id cut short on the way out would name
  // nothing here.
  ASSERT_EQ(p->feature_enable(p->context, f.package_id, f.feature_id, 1), 1) << p->last_error(p->context);
  ASSERT_EQ(p->feature_get(p->context, at, &f), 1);
  EXPECT_EQ(f.enabled, 1u);
  ASSERT_EQ(p->feature_enable(p->context, f.package_id, f.feature_id, 0), 1);
  RecompLauncherCModPackage pkg{};
  // The id is tested before each fetch, so the loop stops with pkg still holding the match.
  for (int32_t i = 0; i < p->package_count(p->context) && std::string(pkg.id) != longest; ++i)
    p->package_get(p->context, i, &pkg);
  ASSERT_EQ(std::string(pkg.id), longest);
  EXPECT_EQ(p->remove(p->context, pkg.id, pkg.version), 1) << p->last_error(p->context);
  EXPECT_EQ(s.packages.count(longest), 0u);

  // An archive whose ids do not fit is refused with the reason.
  struct Case {
    std::string body, reason, package;
  } archives[] = {
      {"id = \"" + too_long + "\"\nversion = \"1\"\n" + feature("f"),
       "package id \"" + too_long + "\" is 96 characters long; this program takes at most 95", too_long + " 1"},
      {"id = \"ok\"\nversion = \"1\"\n" + feature(too_long),
       "feature id \"" + too_long + "\" is 96 characters long; this program takes at most 95", "ok 1"},
      {"id = \"ok\"\nversion = \"" + std::string(32, '1') + "\"\n" + feature("f"),
       "package version \"" + std::string(32, '1') + "\" is 32 characters long; this program takes at most 31",
       "ok " + std::string(32, '1')},
      {"id = \"ok\"\nversion = \"1\"\n" + feature("f") + "[[option]]\nfeature = \"f\"\nid = \"" + too_long +
           "\"\nlabel = \"L\"\n",
       "option id \"" + too_long + "\" is 96 characters long; this program takes at most 95", "ok 1"},
  };
  for (const Case& c : archives) {
    const fs::path src = tree.root / "src";
    // Cleared so that nothing from the case before gets packed.
    fs::remove_all(src);
    // Keys after a table header belong to that table, so id and version must stay above
    // [[target]]. The body is cut at its first "[[feature]]": for "ok" the id and version lines go
    // first, then the target, then the feature and anything after it.
    write(src / "manifest.toml", "format_version = 1\nname = \"N\"\n" + c.body.substr(0, c.body.find("[[feature]]")) +
                                     "[[target]]\ngame_id = \"vornhollow\"\nrom_sha256 = \"" + mods_tree::kSha +
                                     "\"\n" + c.body.substr(c.body.find("[[feature]]")));
    std::vector<uint8_t> zip;
    std::string error;
    ASSERT_TRUE(pack_package_directory(src, zip, &error)) << error;
    write(tree.root / "in.snesmod", std::string(zip.begin(), zip.end()));
    EXPECT_EQ(p->install(p->context, (tree.root / "in.snesmod").c_str()), 0);
    EXPECT_EQ(std::string(p->last_error(p->context)), "Cannot install in.snesmod (package " + c.package + "): " + c.reason);
  }
}

TEST(SetAside, AFifoIsRefusedAtOnceWithItsPath) {
  Tree tree;
  // Nothing opens the write end, so a plain blocking open for reading would hang the test here
  // instead of failing it.
  ASSERT_EQ(::mkfifo((tree.root / "state.toml").c_str(), 0600), 0);
  std::string error;
  // An unreadable state file fails the whole start-up, while below a manifest of the same kind
  // costs only its own package.
  EXPECT_FALSE(mod_runtime_initialize(tree.root, mods_tree::kGame, mods_tree::kSha, &error));
  EXPECT_EQ(error, "cannot read mod state " + (tree.root / "state.toml").native() + ": not a regular file");
  fs::remove(tree.root / "state.toml");

  // A manifest of that kind sets its package aside.
  tree.package("good", "1.0", feature("f"));
  fs::create_directories(tree.root / "packages/piped/1");
  ASSERT_EQ(::mkfifo((tree.root / "packages/piped/1/manifest.toml").c_str(), 0600), 0);
  start(tree);
  ModRuntimeState& s = mod_runtime_state();
  EXPECT_EQ(s.packages.count("good"), 1u);
  ASSERT_EQ(s.load_errors.size(), 1u);
  EXPECT_EQ(s.load_errors[0].reason, "cannot open manifest: " + (tree.root / "packages/piped/1/manifest.toml").native());
}

}  // namespace
