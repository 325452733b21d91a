// Opening a mods root with its state file: the reset of the context, the
// reader's sections, ids and inferred features, the exact text written,
// the write through state.toml.tmp and the selections after a reopen.
#include "modcore/rmod/rmod_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "modcore/rmod/rmod_c.h"
#include "modcore/rmod/rmod_catalog.h"
#include "modcore/rmod/rmod_select.h"
#include "rmod_tree.h"

namespace {

using namespace modcore::rmod;
using namespace rmod_test;

// Selections as one line: package@version{feature:flags values resources}.
std::string dump(const ModCoreContext& c) {
  std::string s;
  // Packages, features, values and resources print sorted by key, whatever order they were added
  // in, so a test can compare the whole string.
  for (const auto& [id, p] : c.selections) {
    s += id + "@" + p.version + "{";
    for (const auto& [fid, f] : p.features) {
      // A dash stands for a feature without an explicit choice and hides its enabled flag: a
      // default that is on and one that is off print alike. Tests that care read enabled directly.
      s += fid + ":" + (f.explicit_ ? (f.enabled ? "on" : "off") : "-");
      for (const auto& [k, v] : f.values) s += " " + k + "=" + v;
      for (const auto& [k, v] : f.resources) s += " [" + k + "]=" + v;
      s += ";";
    }
    s += "}";
  }
  return s;
}

// Features are declared a, b, c but their resources b, a, c, and both a and b own "rom". An id
// looked up without a feature therefore shows which order decides. Only b is on by default.
const std::string kManifestBody =
    feature("a", false) + feature("b", true) + feature("c", false) +
    "[[resource]]\nfeature = \"b\"\nid = \"rom\"\nlabel = \"R\"\n"
    "[[resource]]\nfeature = \"a\"\nid = \"rom\"\nlabel = \"R\"\n"
    "[[resource]]\nfeature = \"c\"\nid = \"disc\"\nlabel = \"D\"\n";

// Each test gets a fresh context and a fresh tree holding one installed package. Nothing is
// scanned in SetUp, so a test must call open() or scan_mod_catalog() before it relies on the
// catalogue.
class RmodState : public ::testing::Test {
 protected:
  void SetUp() override {
    c_ = modcore_create();
    // The same object as c_, seen through its internal type so that tests can read and plant
    // fields the C interface does not expose. It dies with c_ in TearDown.
    x_ = reinterpret_cast<ModCoreContext*>(c_);
    tree_.install("pkg", "1.0", kManifestBody);
  }
  void TearDown() override { modcore_destroy(c_); }
  int open() { return modcore_open(c_, tree_.root.c_str(), kGame.c_str(), kRom.c_str()); }
  fs::path state() const { return tree_.root / "state.toml"; }
  Tree tree_;
  RmodContext* c_ = nullptr;
  ModCoreContext* x_ = nullptr;
};

TEST_F(RmodState, WithoutAStateFileTheResolverFillsTheDefaults) {
  // A stale message is planted so that the empty string below proves a successful open clears it.
  x_->last_error = "older";
  ASSERT_EQ(open(), 1) << modcore_last_error(c_);
  EXPECT_TRUE(x_->opened);
  EXPECT_STREQ(modcore_last_error(c_), "");
  EXPECT_EQ(x_->mods_root, tree_.root);
  EXPECT_EQ(dump(*x_), "pkg@1.0{a:-;b:-;c:-;}");
  // The default reaches enabled while explicit_ stays false, which is why the dump above shows a
  // dash for b.
  EXPECT_TRUE(x_->selections.at("pkg").features.at("b").enabled);
  ASSERT_EQ(modcore_issue_count(c_), 1u) << "b needs its resource";
  EXPECT_FALSE(fs::exists(state())) << "opening writes nothing";
}

// Runs the reader without opening, so the selections hold just what the text produced and no
// defaults filled in by the resolver.
TEST_F(RmodState, TheReader) {
  std::string error;
  // Set by hand because open() is not called. The scan fills the catalogue that the reader needs
  // to find a feature for a bare resource id.
  x_->mods_root = tree_.root;
  ASSERT_TRUE(scan_mod_catalog(*x_, error)) << error;
  const std::string p = "[[resource]]\npackage_id = \"pkg\"\n";
  // Keys take effect line by line. With id = "rom" and then feature_id = "c", the id first lands
  // in feature a with an empty path; feature_id then makes a second entry in c, and the path goes
  // there. The entry in a remains, giving a:- [rom]=;c:- [rom]=/p.
  struct Case {
    const char* what;
    std::string text, selections;
  } cases[] = {
      {"no feature_id: the first feature owning the id", p + "id = \"rom\"\npath = \"/p\"\n", "pkg@{a:- [rom]=/p;}"},
      {"id before feature_id", p + "id = \"rom\"\nfeature_id = \"c\"\npath = \"/p\"\n",
       "pkg@{a:- [rom]=;c:- [rom]=/p;}"},
      {"feature_id first", p + "feature_id = \"b\"\nid = \"rom\"\npath = \"/p\"\n", "pkg@{b:- [rom]=/p;}"},
      {"no feature owns the id", p + "id = \"nosuch\"\npath = \"/p\"\n", "pkg@{}"},
      {"a package not installed", "[[resource]]\npackage_id = \"gone\"\nid = \"rom\"\npath = \"/p\"\n", "gone@{}"},
      {"path before id", p + "feature_id = \"a\"\npath = \"/early\"\nid = \"rom\"\n", "pkg@{a:- [rom]=;}"},
      {"values after a resource block", p + "feature_id = \"b\"\nid = \"rom\"\n[feature.values]\nspeed = \"3\"\n",
       "pkg@{b:- speed=3 [rom]=;}"},
      {"an unknown header keeps the section",
       "[[feature]]\npackage_id = \"pkg\"\nid = \"a\"\n[[other]]\n[x]\n[[ package ]]\nenabled = true\n", "pkg@{a:on;}"},
      {"a header empties the ids", "[[feature]]\npackage_id = \"pkg\"\n[[feature]]\nid = \"a\"\nenabled = true\n",
       "pkg@{}"},
      {"lines before the first header", "format_version = 9\nid = \"pkg\"\n", ""},
      {"a bad escape changes no id", "[[package]]\nid = \"pkg\"\nid = \"x\\q\"\nversion = \"2.0\"\nversion = 7\n",
       "pkg@2.0{}"},
      {"unreadable values are ignored",
       "[[feature]]\npackage_id = \"pkg\"\nid = \"a\"\nenabled = \"true\"\nenabled = yes\n[feature.values]\nk = 3\n"
       "j = \"ok\" # comment\n",
       "pkg@{a:- j=ok;}"},
      {"escapes and CR LF", "[[package]]\r\nid = \"p\\\"q\"\r\nversion = \"a\\tb\"\r\n", "p\"q@a\tb{}"},
      {"values need package and feature", "[feature.values]\nk = \"v\"\n[[package]]\nid = \"pkg\"\n[feature.values]\n"
       "k = \"v\"\n", "pkg@{}"},
      {"enabled false is explicit", "[[feature]]\nid = \"b\"\npackage_id = \"pkg\"\nid = \"b\"\nenabled = false\n",
       "pkg@{b:off;}"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Only the selections are emptied; the scanned catalogue serves all the cases.
    x_->selections.clear();
    read_mod_state_text(*x_, k.text);
    EXPECT_EQ(dump(*x_), k.selections);
  }
}

TEST_F(RmodState, TheWrittenText) {
  x_->mods_root = tree_.root;
  ModPackageSelection& p = x_->selections["pkg"];
  p.version = "1.0";
  // The value holds a quote, a backslash and a newline to exercise escaping. The resource with an
  // empty path is left out of the written text.
  p.features["b"] = {true, true, {{"speed", "3"}, {"name", "a \"q\" \\ \n"}}, {{"rom", "/r.bin"}, {"empty", ""}}};
  p.features["a"] = {false, false, {}, {}};
  x_->selections["other"].version = "";
  // Ids and keys come out sorted although they were added in another order. [feature.values] has
  // no ids of its own, so it must follow the [[feature]] block it belongs to.
  const std::string expected =
      "format_version = 1\n"
      "\n[[package]]\nid = \"other\"\nversion = \"\"\n"
      "\n[[package]]\nid = \"pkg\"\nversion = \"1.0\"\n"
      "\n[[feature]]\npackage_id = \"pkg\"\nid = \"a\"\nenabled = false\n"
      "\n[[feature]]\npackage_id = \"pkg\"\nid = \"b\"\nenabled = true\n"
      "\n[feature.values]\nname = \"a \\\"q\\\" \\\\ \\n\"\nspeed = \"3\"\n"
      "\n[[resource]]\npackage_id = \"pkg\"\nfeature_id = \"b\"\nid = \"rom\"\npath = \"/r.bin\"\n";
  std::string error;
  ASSERT_TRUE(write_mod_state(*x_, error)) << error;
  EXPECT_EQ(read_file(state()), expected);
  EXPECT_FALSE(fs::exists(tree_.root / "state.toml.tmp"));

  // Read back: the same, but every feature explicit and no empty path.
  const std::string before = dump(*x_);
  x_->selections.clear();
  read_mod_state_text(*x_, read_file(state()));
  EXPECT_EQ(dump(*x_), "other@{}pkg@1.0{a:off;b:on name=a \"q\" \\ \n speed=3 [rom]=/r.bin;}");
  // Two things differ: a goes from a dash to off, because its enabled line was written and read as
  // a choice, and the empty resource is gone.
  EXPECT_NE(dump(*x_), before);
  // After that one change the text is stable: writing what was read gives the same bytes.
  EXPECT_EQ(mod_state_text(*x_), expected);
}

// A default follows the manifest until the state is written; from then on the stored value wins
// over a changed default.
TEST_F(RmodState, AWrittenDefaultBecomesAChoice) {
  ASSERT_EQ(open(), 1);
  EXPECT_TRUE(x_->selections.at("pkg").features.at("b").enabled);
  // Overwrites the manifest of the same version, now with b off by default and no resources.
  tree_.install("pkg", "1.0", feature("a", false) + feature("b", false) + feature("c", false));
  ASSERT_EQ(open(), 1);
  EXPECT_FALSE(x_->selections.at("pkg").features.at("b").enabled) << "not written: the new default applies";

  tree_.install("pkg", "1.0", kManifestBody);
  ASSERT_EQ(open(), 1);
  std::string error;
  ASSERT_TRUE(write_mod_state(*x_, error)) << error;
  tree_.install("pkg", "1.0", feature("a", false) + feature("b", false) + feature("c", false));
  ASSERT_EQ(open(), 1);
  const ModFeatureSelection& b = x_->selections.at("pkg").features.at("b");
  EXPECT_TRUE(b.enabled && b.explicit_);
  EXPECT_EQ(x_->resolved_plan.activations.size(), 0u);
  EXPECT_EQ(modcore_feature_count(c_), 3u);
  RmodFeatureInfo info{};
  // Index 1 is b, the second of a, b, c.
  ASSERT_EQ(modcore_feature_get(c_, 1, &info), 1);
  EXPECT_EQ(info.enabled, 1u);
}

TEST_F(RmodState, LinksAndFailedWritesLeaveTheOldFile) {
  ASSERT_EQ(open(), 1);
  write_file(state(), "old state\n");
  const fs::path elsewhere = tree_.dir / "elsewhere";
  write_file(elsewhere, "untouched");
  std::string error;
  // A link is planted at the temporary name and then at the final name. Either must stop the write
  // before anything goes through it to the target.
  for (const char* name : {"state.toml.tmp", "state.toml"}) {
    SCOPED_TRACE(name);
    const fs::path link = tree_.root / name;
    fs::path saved = tree_.dir / "saved";
    // Only state.toml exists beforehand. It is moved aside to make room for the link and put back
    // afterwards, so the check after the loop still reads the original file.
    if (fs::exists(link)) fs::rename(link, saved);
    fs::create_symlink(elsewhere, link);
    EXPECT_FALSE(write_mod_state(*x_, error));
    EXPECT_EQ(error, "Mod state paths cannot be links");
    EXPECT_EQ(x_->last_error, error);
    EXPECT_EQ(read_file(elsewhere), "untouched");
    fs::remove(link);
    if (fs::exists(saved)) fs::rename(saved, link);
  }
  EXPECT_EQ(read_file(state()), "old state\n");

  // A folder at the temporary name makes the write itself fail, before the old file is touched. It
  // is removed afterwards so that the next case gets as far as the rename.
  fs::create_directory(tree_.root / "state.toml.tmp");
  EXPECT_FALSE(write_mod_state(*x_, error));
  EXPECT_EQ(error, "cannot write mod state");
  EXPECT_EQ(read_file(state()), "old state\n");
  fs::remove(tree_.root / "state.toml.tmp");

  fs::remove(state());
  // write_file creates the parent folders, so this turns state.toml into a folder with a file in
  // it.
  write_file(state() / "inside", "x");  // a folder cannot be replaced by the rename
  EXPECT_FALSE(write_mod_state(*x_, error));
  // Only the start is compared, since the rest of the message is the system's reason.
  EXPECT_EQ(error.rfind("cannot publish mod state: ", 0), 0u) << error;
  EXPECT_TRUE(fs::exists(tree_.root / "state.toml.tmp")) << "left behind";
  EXPECT_EQ(read_file(state() / "inside"), "x");
}

// The callbacks take no arguments, so the count has to live in a global.
int g_resets = 0;
void count_reset() { g_resets++; }
void throwing_reset() { throw std::runtime_error("reset failed"); }
void act() {}

TEST_F(RmodState, AFailedOpenLeavesTheContextResetAndClosed) {
  ASSERT_EQ(modcore_register_plugin(c_, "p.one", "key", act), 1);
  x_->reset_callbacks.push_back(count_reset);
  ASSERT_EQ(open(), 1);
  ASSERT_EQ(modcore_set_plan_identity(c_, kGame.c_str(), kRom.c_str(), kRom.c_str()), 1);
  x_->tick_callbacks.push_back(act);
  // The open above has already run the callback, so counting starts afresh here.
  g_resets = 0;
  // The right length, but in capitals: the 64 lowercase letters of kRom are accepted and these are
  // not.
  const std::string bad_rom(64, 'A');
  const std::string plain = (tree_.dir / "plain").string();
  struct Case {
    const char* root;
    const char* game;
    const char* rom;
    std::string error;
  } cases[] = {
      {tree_.root.c_str(), kGame.c_str(), bad_rom.c_str(), "Invalid mod target identity"},
      {tree_.root.c_str(), "", kRom.c_str(), "Invalid mod target identity"},
      {tree_.root.c_str(), nullptr, kRom.c_str(), "Invalid mod target identity"},
      {tree_.root.c_str(), kGame.c_str(), nullptr, "Invalid mod target identity"},
      {plain.c_str(), kGame.c_str(), kRom.c_str(), "cannot create mods root: Not a directory"},
  };
  write_file(plain, "x");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.error);
    // Each case starts from an open context, so the checks below show what the failed open itself
    // undid.
    ASSERT_EQ(open(), 1);
    x_->selections["kept"].version = "9";
    EXPECT_EQ(modcore_open(c_, k.root, k.game, k.rom), 0);
    EXPECT_EQ(modcore_last_error(c_), k.error);
    EXPECT_FALSE(x_->opened);
    EXPECT_FALSE(x_->identity_ready);
    EXPECT_TRUE(x_->catalog.empty());
    EXPECT_TRUE(x_->selections.empty());
    EXPECT_TRUE(x_->tick_callbacks.empty());
    EXPECT_EQ(x_->plugins.at("p.one").exclusive_key, "key") << "plugins survive";
    EXPECT_EQ(x_->reset_callbacks.size(), 1u);
  }
  // Five cases with two opens each make 10. The calls refused for a bad identity count too, so the
  // reset callbacks run even when the arguments are rejected.
  EXPECT_EQ(g_resets, 10) << "every open deactivates";

  // A reset callback that raises still leaves the context reset.
  ASSERT_EQ(open(), 1);
  x_->reset_callbacks.push_back(throwing_reset);
  EXPECT_EQ(open(), 0);
  EXPECT_STREQ(modcore_last_error(c_), "reset failed");
  EXPECT_FALSE(x_->opened);
  EXPECT_TRUE(x_->catalog.empty());
  // Takes off only the throwing callback; left in place, it would make the next open fail as well.
  x_->reset_callbacks.pop_back();

  // A state file that cannot be read (root reads anything).
  ASSERT_EQ(open(), 1);
  if (geteuid() != 0) {
    write_file(state(), "");
    fs::permissions(state(), fs::perms::none);
    EXPECT_EQ(open(), 0);
    EXPECT_STREQ(modcore_last_error(c_), "cannot read mod state");
    fs::remove(state());
  }
  EXPECT_EQ(modcore_open(nullptr, tree_.root.c_str(), kGame.c_str(), kRom.c_str()), 0);
}

TEST_F(RmodState, ANullRootIsModsInTheWorkingDirectory) {
  const fs::path cwd = fs::current_path();
  fs::current_path(tree_.dir);
  const int opened = modcore_open(c_, nullptr, kGame.c_str(), kRom.c_str());
  // Restored before the first assertion, because a failing ASSERT returns at once and would leave
  // the process in a folder that the fixture deletes.
  fs::current_path(cwd);
  ASSERT_EQ(opened, 1) << modcore_last_error(c_);
  EXPECT_EQ(x_->mods_root, fs::path("mods"));
  EXPECT_EQ(x_->catalog.count("pkg"), 1u);
}

RmodContext* g_context = nullptr;
// Starts at -1 so that a callback that never ran cannot pass for a refused open, which gives 0.
int g_open_result = -1;
void opens_again() { g_open_result = modcore_open(g_context, "/nonexistent", kGame.c_str(), kRom.c_str()); }

TEST_F(RmodState, NoOpenWhileAPluginIsActivated) {
  ASSERT_EQ(open(), 1);
  ASSERT_EQ(modcore_set_plan_identity(c_, kGame.c_str(), kRom.c_str(), kRom.c_str()), 1);
  g_context = c_;
  // Activations are planted by hand, since the installed manifest has no plugins. The first one
  // tries to open another root from inside modcore_activate.
  x_->active_plan.activations.push_back({"p", "pkg", "b", opens_again, {}, {}, {}});
  x_->active_plan.activations.push_back({"q", "pkg", "b", act, {}, {}, {}});
  EXPECT_EQ(modcore_activate(c_), 1);
  EXPECT_EQ(g_open_result, 0);
  EXPECT_STREQ(modcore_last_error(c_), "a mods root cannot be opened while a plugin is being activated");
  EXPECT_TRUE(x_->opened);
  // The refused open left the plan alone while it was being walked. Had it reset the context, the
  // entry after the running one would have been lost.
  EXPECT_EQ(x_->active_plan.activations.size(), 2u);
}

}  // namespace
