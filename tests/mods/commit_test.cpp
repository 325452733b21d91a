// Commit before Play: the image check, the refusals and what they leave,
// the MSU-1 pack through QUILLON_MSU1, the variants, temporary
// configurations, and the launcher's commit on a thread of its own.
#include "mods/commit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "modcore/archive/digest.h"
#include "mods/catalogue.h"
#include "mods/mod_runtime.h"
#include "replay/variants.h"
#include "tests/mods/mods_tree.h"

extern char** environ;

namespace {

using namespace mods;
using mods_tree::feature;
using mods_tree::Tree;
namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string msu_env() {
  const char* v = std::getenv(kMsu1Variable);
  return v ? v : "(unset)";
}

// An enabled feature "f" with an MSU-1 pack resource "pack".
std::string msu_feature(bool required) {
  return feature("f", "default_enabled = true\n") +
         "[[resource]]\nfeature = \"f\"\nid = \"pack\"\nlabel = \"Pack\"\nformat = \"file-or-directory\"\n"
         "identity = \"snes.msu1.pack\"\nrequired = " +
         (required ? "true" : "false") + "\n";
}

class Commit : public ::testing::Test {
 protected:
  void SetUp() override { ::unsetenv(kMsu1Variable); }
  void TearDown() override { ::unsetenv(kMsu1Variable); }
  void start(const std::string& sha = mods_tree::kSha) {
    std::string error;
    ASSERT_TRUE(mod_runtime_initialize(tree_.root, mods_tree::kGame, sha, &error)) << error;
  }
  void pick(const std::string& id, const std::string& path) {
    ModRuntimeState& s = mod_runtime_state();
    feature_preference(s, s.packages.at(id).begin()->second, "f").resource_paths["pack"] = path;
  }
  void disable(const std::string& id) {
    ModRuntimeState& s = mod_runtime_state();
    FeaturePreference& f = feature_preference(s, s.packages.at(id).begin()->second, "f");
    f.enabled = false;
    f.chosen = true;
  }
  fs::path file(const std::string& name, const std::string& text = "msu") {
    const fs::path p = tree_.root / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  Tree tree_;
};

TEST_F(Commit, GameImage) {
  std::string body(32768, '\x5A'), header(512, '\0');
  const fs::path plain = file("plain.sfc", body);
  const fs::path headed = file("headed.smc", header + body);
  const fs::path other = file("other.sfc", body + "x");
  start(modcore::sha256_hex(body.data(), body.size()));
  ModRuntimeState& s = mod_runtime_state();
  // With no feature in use the image's own check decides.
  EXPECT_EQ(snes_mod_runtime_commit_c(other.c_str()), 1) << s.last_error;
  EXPECT_EQ(s.last_error, "");
  // A feature in use compares the image with the target.
  tree_.package("pkg", "1", feature("f", "default_enabled = true\n"), false);
  start(modcore::sha256_hex(body.data(), body.size()));
  EXPECT_EQ(snes_mod_runtime_commit_c(""), 0);  // past the image check: the target is another game's
  EXPECT_EQ(snes_mod_runtime_commit_c(nullptr), 0);
  EXPECT_NE(s.last_error, "The selected ROM does not match this mod catalog target.");
  EXPECT_EQ(snes_mod_runtime_commit_c(plain.c_str()), 0);
  EXPECT_NE(s.last_error, "The selected ROM does not match this mod catalog target.");
  EXPECT_EQ(snes_mod_runtime_commit_c(headed.c_str()), 0);
  EXPECT_NE(s.last_error, "The selected ROM does not match this mod catalog target.");
  EXPECT_EQ(snes_mod_runtime_commit_c(other.c_str()), 0);
  EXPECT_EQ(s.last_error, "The selected ROM does not match this mod catalog target.");
  std::string error;
  EXPECT_FALSE(commit_mod_plan(s, (tree_.root / "gone.sfc").native(), &error, true));
  EXPECT_EQ(error, "cannot open " + (tree_.root / "gone.sfc").native());
  disable("pkg");
  EXPECT_EQ(provider_commit(nullptr, plain.c_str()), 1);
  EXPECT_EQ(s.last_error, "");

  reset_mod_runtime_state();  // not initialised: nothing is examined
  EXPECT_EQ(snes_mod_runtime_commit_c(other.c_str()), 1);
  EXPECT_EQ(snes_mod_runtime_save_preferences_c(), 0);
  EXPECT_EQ(snes_mod_runtime_begin_temporary_c(), 0);
}

TEST_F(Commit, IssuesRefuseAndLeaveEverything) {
  tree_.package("pkg", "1", feature("f", "default_enabled = true\nrequires = \"missing/feature\"\n"));
  start();
  ModRuntimeState& s = mod_runtime_state();
  std::ofstream(tree_.root / "state.toml") << "sentinel";
  ::setenv(kMsu1Variable, "earlier", 1);
  s.resolution = ModResolution{};
  s.activation_plan.plugins.push_back(PluginActivation{"kept", "p", "f", nullptr});
  EXPECT_EQ(snes_mod_runtime_commit_c(""), 0);
  // The host's line is read on a terminal: it names the package, the
  // feature and the reason; the launcher's commit highlights them.
  EXPECT_EQ(std::string(snes_mod_runtime_last_error()),
            "package \"pkg\", feature \"f\": Requires missing/feature, which is not installed.");
  EXPECT_EQ(s.resolution.issues.size(), 1u);  // refreshed
  EXPECT_EQ(provider_commit(nullptr, ""), 0);
  EXPECT_EQ(std::string(snes_mod_runtime_last_error()), "Resolve the highlighted mod conflicts before Play.");
  EXPECT_EQ(read_file(tree_.root / "state.toml"), "sentinel");
  ASSERT_EQ(s.activation_plan.plugins.size(), 1u);
  EXPECT_EQ(s.activation_plan.plugins[0].plugin_id, "kept");
  EXPECT_EQ(msu_env(), "earlier");
}

TEST_F(Commit, Msu1Pack) {
  tree_.package("a.pack", "1", msu_feature(true));
  tree_.package("b.pack", "1", msu_feature(false));
  const fs::path first = file("first.msu"), second = file("second.MSU");
  start();
  ModRuntimeState& s = mod_runtime_state();
  pick("a.pack", first);
  pick("b.pack", second);
  ASSERT_EQ(snes_mod_runtime_commit_c(""), 1) << s.last_error;
  EXPECT_EQ(msu_env(), first.native());  // the lower package id wins
  EXPECT_TRUE(s.activation_plan.ok);
  EXPECT_TRUE(fs::exists(tree_.root / "state.toml"));

  // The second pack is optional, but a chosen file that is missing refuses.
  // The host's line names the package and feature; the launcher's shows
  // the file's status beside the file.
  pick("b.pack", (tree_.root / "gone.msu").native());
  EXPECT_EQ(snes_mod_runtime_commit_c(""), 0);
  EXPECT_EQ(s.last_error, "package \"b.pack\", feature \"f\": File not found");
  EXPECT_EQ(provider_commit(nullptr, ""), 0);
  EXPECT_EQ(s.last_error, "File not found");
  EXPECT_EQ(msu_env(), first.native());

  // An optional pack without a path as the only pack: the variable goes.
  pick("b.pack", "");
  disable("a.pack");
  EXPECT_EQ(snes_mod_runtime_commit_c(""), 1) << s.last_error;
  EXPECT_EQ(msu_env(), "(unset)");

  // No pack at all removes what an earlier commit left.
  ::setenv(kMsu1Variable, "earlier", 1);
  disable("b.pack");
  EXPECT_EQ(snes_mod_runtime_commit_c(""), 1);
  EXPECT_EQ(msu_env(), "(unset)");
}

TEST_F(Commit, VariantsOnlyAfterSuccess) {
  variant_reset_for_test();
  tree_.package("pkg", "1",
                msu_feature(false) + "[[variant]]\nfeature = \"f\"\nid = \"v-one\"\nmodule = \"m\"\n");
  start();
  ModRuntimeState& s = mod_runtime_state();
  ASSERT_NE(variant_find("v-one"), nullptr);
  variant_remove_packages();
  pick("pkg", (tree_.root / "gone.msu").native());
  EXPECT_EQ(snes_mod_runtime_commit_c(""), 0);  // refused at the pack, after the state file
  EXPECT_EQ(s.last_error, "package \"pkg\", feature \"f\": File not found");
  EXPECT_EQ(variant_find("v-one"), nullptr);
  pick("pkg", "");
  EXPECT_EQ(snes_mod_runtime_commit_c(""), 1);
  EXPECT_NE(variant_find("v-one"), nullptr);
  variant_reset_for_test();
}

TEST_F(Commit, TemporaryConfiguration) {
  tree_.package("pkg", "1", msu_feature(false));
  start();
  ModRuntimeState& s = mod_runtime_state();
  const ModPackageVersion& v = s.packages.at("pkg").at("1");
  snes_mod_runtime_end_temporary_c();  // none active: nothing changes
  EXPECT_FALSE(s.temporary_active);
  EXPECT_TRUE(feature_preference(s, v, "f").enabled);

  ASSERT_EQ(snes_mod_runtime_begin_temporary_c(), 1);
  disable("pkg");
  ASSERT_EQ(snes_mod_runtime_begin_temporary_c(), 1);  // keeps the first begin's choices
  EXPECT_TRUE(s.saved_preferences.at("pkg").features.at("f").enabled);
  const fs::path pack = file("p.msu");
  pick("pkg", pack);
  s.cosmetic_allowlist = "x@1";
  ASSERT_EQ(snes_mod_runtime_commit_c(""), 1) << s.last_error;
  const std::string written = read_file(tree_.root / "state.toml");
  EXPECT_NE(written.find("enabled = true"), std::string::npos) << written;
  EXPECT_NE(written.find(pack.native()), std::string::npos) << written;

  snes_mod_runtime_end_temporary_c();
  EXPECT_FALSE(s.temporary_active);
  EXPECT_TRUE(s.saved_preferences.empty());
  EXPECT_TRUE(feature_preference(s, v, "f").enabled);
  EXPECT_EQ(feature_preference(s, v, "f").resource_paths.at("pack"), pack.native());
  EXPECT_TRUE(s.activation_plan.ok);
  EXPECT_TRUE(s.activation_plan.plugins.empty());
  EXPECT_EQ(s.cosmetic_allowlist, "");
  EXPECT_EQ(snes_mod_runtime_save_preferences_c(), 1);
}

// The launcher's commit job runs on its own thread while SDL reads the
// environment on the main thread: only the host's commit changes it.
TEST_F(Commit, ProviderCommitLeavesTheEnvironment) {
  tree_.package("pkg", "1", msu_feature(true));
  const fs::path pack = file("p.msu");
  start();
  pick("pkg", pack);
  char** const before = environ;
  int32_t result = -1;
  std::thread job([&] { result = provider_commit(nullptr, ""); });
  job.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(environ, before);
  EXPECT_EQ(msu_env(), "(unset)");
  EXPECT_EQ(snes_mod_runtime_commit_c(""), 1);
  EXPECT_EQ(msu_env(), pack.native());

  pick("pkg", "");
  disable("pkg");
  std::thread again([&] { result = provider_commit(nullptr, nullptr); });
  again.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(msu_env(), pack.native());
  EXPECT_EQ(snes_mod_runtime_commit_c(""), 1);
  EXPECT_EQ(msu_env(), "(unset)");
}

}  // namespace

namespace {

// Two launchers on one mods root: each Play writes its own user's changes
// over the file as the other left it.
TEST_F(Commit, TwoLaunchersKeepBothUsersChoices) {
  tree_.package("pkg", "1",
                feature("one") + feature("two") + feature("three", "default_enabled = true\n") +
                    "[[option]]\nfeature = \"three\"\nid = \"speed\"\nlabel = \"Speed\"\ntype = \"integer\"\n"
                    "default = 1\nmin = 0\nmax = 9\n");
  std::ofstream(tree_.root / "state.toml") << "format_version = 1\n";
  start();  // window 1 opens
  const RecompLauncherCModProvider* p = snes_mod_runtime_provider();
  ASSERT_NE(p, nullptr);
  const pid_t pid = fork();  // window 2 opens, enables two, sets an option and plays
  if (pid == 0) {
    std::string error;
    bool ok = mod_runtime_initialize(tree_.root, mods_tree::kGame, mods_tree::kSha, &error);
    ok = ok && p->feature_enable(p->context, "pkg", "two", 1) == 1;
    ok = ok && p->feature_set_option(p->context, "pkg", "three", "speed", "7") == 1;
    ok = ok && p->commit(p->context, "") == 1;
    _exit(ok ? 0 : 1);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  ASSERT_EQ(p->feature_enable(p->context, "pkg", "one", 1), 1);  // window 1 enables one and plays
  ASSERT_EQ(p->commit(p->context, ""), 1) << mod_runtime_state().last_error;
  ASSERT_EQ(snes_mod_runtime_commit_c(""), 1) << "the host's commit after the launcher's";
  const std::string text = read_file(tree_.root / "state.toml");
  EXPECT_NE(text.find("id = \"one\"\nenabled = true"), std::string::npos) << text;
  EXPECT_NE(text.find("id = \"two\"\nenabled = true"), std::string::npos) << text;
  EXPECT_NE(text.find("speed = \"7\""), std::string::npos) << text;
  EXPECT_EQ(text.find("id = \"three\"\nenabled = false"), std::string::npos) << "a default never undoes: " << text;

  // A later change in this window still lands, and undoing one's own
  // choice is a change too.
  ASSERT_EQ(p->feature_enable(p->context, "pkg", "one", 0), 1);
  ASSERT_EQ(p->commit(p->context, ""), 1);
  const std::string after = read_file(tree_.root / "state.toml");
  EXPECT_NE(after.find("id = \"one\"\nenabled = false"), std::string::npos) << after;
  EXPECT_NE(after.find("id = \"two\"\nenabled = true"), std::string::npos) << after;
}

}  // namespace

namespace {

// A start given kept choices the plan cannot use plays without those
// features, names each, and keeps the choices in the state file.
TEST_F(Commit, AStartLeavesOutWhatItCannotUse) {
  tree_.package("demo.msu", "1", msu_feature(true));
  tree_.package("needs", "1", feature("f", "default_enabled = true\nrequires = \"missing/feature\"\n"));
  std::ofstream(tree_.root / "state.toml")
      << "[[feature]]\npackage_id = \"demo.msu\"\nid = \"f\"\nenabled = true\n";
  start();
  ModRuntimeState& s = mod_runtime_state();
  ::setenv(kMsu1Variable, "earlier", 1);
  ASSERT_EQ(snes_mod_runtime_commit_start_c(""), 1) << s.last_error;
  EXPECT_EQ(std::string(snes_mod_runtime_left_out_c()),
            "enabled feature \"f\" of package \"demo.msu\" is left out of this run (see the launcher's Mods view): "
            "Required: select a file\n"
            "enabled feature \"f\" of package \"needs\" is left out of this run (see the launcher's Mods view): "
            "Requires missing/feature, which is not installed.\n");
  EXPECT_EQ(msu_env(), "(unset)");
  EXPECT_EQ(snes_mod_runtime_save_preferences_c(), 1);
  EXPECT_NE(read_file(tree_.root / "state.toml").find("package_id = \"demo.msu\"\nid = \"f\"\nenabled = true\n"),
            std::string::npos);
  // With the file chosen, the next start plays the feature, leaving out nothing new.
  start();
  pick("demo.msu", file("pack.msu"));
  ASSERT_EQ(snes_mod_runtime_commit_start_c(""), 1);
  EXPECT_EQ(std::string(snes_mod_runtime_left_out_c()).find("demo.msu"), std::string::npos);
  EXPECT_EQ(msu_env(), (tree_.root / "pack.msu").native());
}

}  // namespace

namespace {

// A package folder removed after the start (while the launcher was open):
// the start's commit plays without it and names it as a start would.
TEST_F(Commit, AStartReadsThePackagesInstalledNow) {
  tree_.package("a.pack", "1", msu_feature(true));
  start();
  pick("a.pack", file("pack.msu"));
  ModRuntimeState& s = mod_runtime_state();
  s.preferences["a.pack"].features["f"].chosen = true;
  s.preferences["a.pack"].features["f"].enabled = true;
  fs::remove_all(tree_.root / "packages/a.pack");
  ASSERT_EQ(snes_mod_runtime_commit_start_c(""), 1) << s.last_error;
  EXPECT_EQ(std::string(snes_mod_runtime_left_out_c()),
            "enabled feature \"f\" of package \"a.pack\" is left out: package \"a.pack\" is not installed\n");
  EXPECT_EQ(msu_env(), "(unset)");
  // Nothing new the second time.
  ASSERT_EQ(snes_mod_runtime_commit_start_c(""), 1);
  EXPECT_EQ(std::string(snes_mod_runtime_left_out_c()), "");
}

}  // namespace

namespace {

// A hand-edited state.toml (comments, an unknown setting, another layout)
// is left byte for byte by a start and a close that change no choice.
TEST_F(Commit, AFileWithNoChoiceChangedIsNotRewritten) {
  tree_.package("demo.one", "1", feature("f") + feature("g", "default_enabled = true\n"));
  const std::string text =
      "# demo.one breaks level 3\n[[feature]]\npackage_id = 'demo.one'\nid = \"f\"\nenabled = true # the good one\n"
      "note = \"keep until 1.1\"\n";
  std::ofstream(tree_.root / "state.toml") << text;
  start();
  ASSERT_EQ(snes_mod_runtime_commit_start_c(""), 1) << mod_runtime_state().last_error;
  EXPECT_EQ(snes_mod_runtime_save_preferences_c(), 1);
  EXPECT_EQ(read_file(tree_.root / "state.toml"), text);
  // A changed choice is written into its line; the comments, the unknown
  // setting and the layout stay, and a new choice is added at the end.
  disable("demo.one");
  ModRuntimeState& s = mod_runtime_state();
  feature_preference(s, s.packages.at("demo.one").begin()->second, "g").values["speed"] = "2";
  EXPECT_EQ(snes_mod_runtime_save_preferences_c(), 1);
  const std::string now = read_file(tree_.root / "state.toml");
  EXPECT_EQ(now.rfind("# demo.one breaks level 3\n[[feature]]\npackage_id = 'demo.one'\nid = \"f\"\n"
                      "enabled = false # the good one\nnote = \"keep until 1.1\"\n", 0), 0u) << now;
  EXPECT_NE(now.find("id = \"g\"\nenabled = true\n\n[feature.values]\nspeed = \"2\"\n"), std::string::npos) << now;
  EXPECT_EQ(now.find("[[package]]"), std::string::npos) << "no version was chosen: " << now;
  // What it wrote reads back as the choices made.
  start();
  EXPECT_FALSE(feature_preference(s, s.packages.at("demo.one").begin()->second, "f").enabled);
  EXPECT_EQ(feature_preference(s, s.packages.at("demo.one").begin()->second, "g").values["speed"], "2");
  EXPECT_TRUE(s.start_notes.empty());
}

// A choice taken back (an option value back to its default) takes out the
// lines that set it, every one of them; their comments, the other comments
// and the unknown setting stay where they were.
TEST_F(Commit, AChoiceTakenBackKeepsTheComments) {
  tree_.package("demo.one", "1", feature("f"));
  const std::string head =
      "# demo.one breaks level 3\n[[feature]]\npackage_id = 'demo.one'\nid = \"f\"\nenabled = true # the good one\n"
      "note = \"keep until 1.1\"\n\n[feature.values]\n";
  std::ofstream(tree_.root / "state.toml") << head << "speed = \"1\"\n  speed = \"2\" # fast for now\nmode = \"x\"\n";
  start();
  ModRuntimeState& s = mod_runtime_state();
  ASSERT_EQ(feature_preference(s, s.packages.at("demo.one").begin()->second, "f").values["speed"], "2");
  feature_preference(s, s.packages.at("demo.one").begin()->second, "f").values.erase("speed");
  EXPECT_EQ(snes_mod_runtime_save_preferences_c(), 1);
  EXPECT_EQ(read_file(tree_.root / "state.toml"), head + "  # fast for now\nmode = \"x\"\n");
  start();
  EXPECT_EQ(feature_preference(s, s.packages.at("demo.one").begin()->second, "f").values.count("speed"), 0u);
  EXPECT_EQ(feature_preference(s, s.packages.at("demo.one").begin()->second, "f").values["mode"], "x");
  EXPECT_TRUE(feature_preference(s, s.packages.at("demo.one").begin()->second, "f").enabled);
}

}  // namespace
