// Plan resolution over installed trees and registered plugins: targets,
// requirements, resources checked on disk, plugin claims and their order,
// and the selection edits of the C interface.
#include "modcore/rmod/rmod_resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modcore/archive/digest.h"
#include "modcore/rmod/rmod_c.h"
#include "modcore/rmod/rmod_catalog.h"
#include "modcore/rmod/rmod_resource.h"
#include "modcore/rmod/rmod_select.h"
#include "rmod_tree.h"

namespace {

using namespace modcore::rmod;
using namespace rmod_test;

// Two distinct callbacks, so that a test can tell by address which one an activation carries. The
// tests compare the pointers and do not call them.
void act_a() {}
void act_b() {}

// Issues as "package/feature other/feature subject: message".
std::vector<std::string> issues(const ModPlan& plan) {
  std::vector<std::string> out;
  for (const ModPlanIssue& i : plan.issues) {
    std::string s = i.package_id + "/" + i.feature_id;
    // The second pair is there only for conflicts, giving for example "aaa/second aaa/first
    // exclusive:audio: ..."; other issues go straight from the feature to the subject.
    if (!i.other_package_id.empty()) s += " " + i.other_package_id + "/" + i.other_feature_id;
    out.push_back(s + " " + i.subject + ": " + i.message);
  }
  // The plan's order is kept, so comparing against a full list also pins the order in which issues
  // are reported.
  return out;
}

// Written as "package/feature:plugin", in the plan's order, which is the order the plugins are to
// be activated in.
std::vector<std::string> activations(const ModPlan& plan) {
  std::vector<std::string> out;
  for (const ModActivation& a : plan.activations) out.push_back(a.package_id + "/" + a.feature_id + ":" + a.plugin_id);
  return out;
}

// Calls the scan and the resolver directly on a context filled in by hand, without modcore_open. A
// test installs its packages, calls scan() to read them into the catalogue, registers plugins, and
// then calls resolve(). The plan is returned and not stored in the context, but resolving does
// write default selections into c_, so a second resolve() starts from what the first one recorded.
class RmodResolve : public ::testing::Test {
 protected:
  void SetUp() override {
    c_.mods_root = tree_.root;
    c_.target_game_id = kGame;
    c_.target_rom_sha256 = kRom;
  }
  void scan() {
    std::string error;
    // An ASSERT in a helper leaves only the helper. After a failed scan the test goes on with
    // whatever the catalogue holds, so the first failure reported is the one to read.
    ASSERT_TRUE(scan_mod_catalog(c_, error)) << error;
  }
  // An empty key means that the plugin claims only its own id. Two plugins with the same non-empty
  // key exclude each other even though their ids differ.
  void add_plugin(const std::string& id, Callback fn = act_a, const std::string& key = "") {
    c_.plugins[id] = {fn, key};
  }
  ModPlan resolve() { return resolve_mod_plan(c_); }
  Tree tree_;
  ModCoreContext c_;
};

const std::string kNoTarget = "This feature does not support the selected stock ROM.";
const std::string kNotEnabled = "Required feature is not enabled.";
const std::string kConflict = "Two enabled features claim the same plugin or exclusive resource.";

TEST_F(RmodResolve, AVersionForAnotherImageGivesOneTargetIssuePerEnabledFeature) {
  // Feature "on" also has an unmet requirement and a required resource with no file. Neither shows
  // up in the expected issues: a target that does not match is reported once per enabled feature
  // and ends the checks for it.
  const std::string body = feature("on", true, "requires = \"none/x\"\n") + feature("off", false) +
                           feature("also", true) +
                           "[[resource]]\nfeature = \"on\"\nid = \"r\"\nlabel = \"R\"\n" + plugin("on", "p.one");
  // Written through manifest() for its last two arguments: the game id is the right one and only
  // the image hash differs.
  write_file(tree_.version_dir("pkg", "1.0") / "manifest.toml",
             manifest("pkg", "1.0", body, kGame, std::string(64, 'b')));
  scan();
  add_plugin("p.one");
  ModPlan plan = resolve();
  EXPECT_FALSE(plan.ok);
  EXPECT_EQ(issues(plan), (std::vector<std::string>{"pkg/on target:game: " + kNoTarget,
                                                    "pkg/also target:game: " + kNoTarget}));
  EXPECT_TRUE(plan.activations.empty());
  // No targets at all (only a record built in memory can have none).
  c_.catalog["pkg"]["1.0"].targets.clear();
  plan = resolve();
  EXPECT_EQ(plan.issues.size(), 2u);
  EXPECT_TRUE(plan.activations.empty());
  // The right image but another game id.
  c_.target_game_id = "other";
  // The image now matches and the game id does not, which shows that a target has to match on
  // both. The subject names the selected game, "other", not the one in the manifest.
  c_.catalog["pkg"]["1.0"].targets = {{kGame, kRom}};
  EXPECT_EQ(issues(resolve())[0], "pkg/on target:other: " + kNoTarget);
}

TEST_F(RmodResolve, DisabledFeaturesAndNothingEnabled) {
  // Everything the disabled feature declares would fail if it were checked: an unknown package, an
  // unknown feature of its own package, a resource with no file and a plugin nobody registered.
  // The plan is still good, because a disabled feature is not checked.
  tree_.install("pkg", "1.0",
                feature("off", false, "requires = \"none/x, pkg/gone\"\n") +
                    "[[resource]]\nfeature = \"off\"\nid = \"r\"\nlabel = \"R\"\nsha256 = \"" + std::string(64, 'c') +
                    "\"\n" + plugin("off", "p.missing"));
  scan();
  const ModPlan plan = resolve();
  EXPECT_TRUE(plan.ok);
  EXPECT_TRUE(plan.issues.empty());
  EXPECT_TRUE(plan.activations.empty());
  EXPECT_EQ(c_.selections["pkg"].version, "1.0") << "resolution records defaults";
  // A recorded default is not marked as the user's choice.
  EXPECT_FALSE(c_.selections["pkg"].features["off"].explicit_);
}

TEST_F(RmodResolve, Requirements) {
  tree_.install("base", "1.0", feature("core", true) + feature("extra", false));
  // The four requirements cover each outcome: base/core is on by default and raises nothing, while
  // a missing package, a feature that is switched off and an unknown feature all give the same
  // message. The subject tells them apart, and the issues follow the order of the list.
  tree_.install("pkg", "1.0", feature("f", true, "requires = \"base/core, none/x, base/extra, base/nosuch\"\n"));
  scan();
  const ModPlan plan = resolve();
  EXPECT_EQ(issues(plan), (std::vector<std::string>{"pkg/f requires:none/x: " + kNotEnabled,
                                                    "pkg/f requires:base/extra: " + kNotEnabled,
                                                    "pkg/f requires:base/nosuch: " + kNotEnabled}));
}

TEST_F(RmodResolve, ResourcesAreCheckedOnDiskEveryTime) {
  const fs::path data = tree_.dir / "data.bin";
  write_file(data, "abc");
  std::string digest;
  // The digest of "abc" is computed here and written into the manifest, so the later change of one
  // letter no longer matches it.
  ASSERT_TRUE(modcore::file_sha256_hex(data, digest, nullptr));
  fs::create_directories(tree_.dir / "folder");
  auto res = [](const std::string& id, const std::string& more) {
    return "[[resource]]\nfeature = \"f\"\nid = \"" + id + "\"\nlabel = \"L\"\n" + more;
  };
  tree_.install("pkg", "1.0",
                feature("f", true) + res("opt", "required = false\n") + res("file", "") +
                    res("dir", "format = \"directory\"\nsize = 5\n") + res("any", "") + res("sized", "size = 4\n") +
                    res("hashed", "sha256 = \"" + digest + "\"\n") + res("folder", "format = \"folder\"\n") +
                    res("size0", "") + plugin("f", "p.one"));
  scan();
  add_plugin("p.one");
  ModPlan plan = resolve();
  // Nothing has been chosen yet, so each required resource asks for a file or a folder according
  // to its format. "opt" is optional and raises no issue.
  EXPECT_EQ(issues(plan), (std::vector<std::string>{
                              "pkg/f resource:file: Required: select a file",
                              "pkg/f resource:dir: Required: select a folder",
                              "pkg/f resource:any: Required: select a file",
                              "pkg/f resource:sized: Required: select a file",
                              "pkg/f resource:hashed: Required: select a file",
                              "pkg/f resource:folder: Required: select a folder",
                              "pkg/f resource:size0: Required: select a file",
                          }));
  ASSERT_EQ(plan.activations.size(), 1u) << "a failing resource still builds the activation";
  // An optional resource without a path is still listed, with an empty string, so all eight
  // declared resources have an entry.
  EXPECT_EQ(plan.activations[0].resource_paths.at("opt"), "");
  EXPECT_EQ(plan.activations[0].resource_paths.size(), 8u);

  ModFeatureSelection& f = c_.selections["pkg"].features["f"];
  // The map is set directly, so no check stands between the paths and the resolver. data.bin has 3
  // bytes, so "sized", which declares 4, fails, while "hashed" matches its digest. "dir" declares
  // a size of 5 and passes because its path is a folder.
  f.resources = {{"file", (tree_.dir / "missing").string()},
                 {"dir", (tree_.dir / "folder").string()},  // never size-checked
                 {"any", (tree_.dir / "folder").string()},  // a folder is not a file
                 {"sized", data.string()},
                 {"hashed", data.string()},
                 {"folder", data.string()},
                 {"size0", data.string()}};  // size 0: not checked
  plan = resolve();
  EXPECT_EQ(issues(plan), (std::vector<std::string>{
                              "pkg/f resource:file: File not found",
                              "pkg/f resource:any: File not found",
                              "pkg/f resource:sized: File size does not match",
                              "pkg/f resource:folder: Folder not found",
                          }));
  EXPECT_EQ(plan.activations[0].resource_paths.at("hashed"), data.string());
  // Same size, other bytes: hashed again, so the change is seen.
  write_file(data, "abd");
  // The issues now run file, any, sized, hashed, folder, which puts "hashed" at index 3. A digest
  // remembered from the previous resolution, or a check on size alone, would miss this change.
  EXPECT_EQ(issues(resolve()).at(3), "pkg/f resource:hashed: Resource SHA-256 does not match");
  fs::remove(data);
  // The index is still 3, because "sized" before it also reports an issue, now for the missing
  // file.
  EXPECT_EQ(issues(resolve()).at(3), "pkg/f resource:hashed: File not found");
}

TEST_F(RmodResolve, ActivationsCarryValuesAndTheClaimOrder) {
  // The manifest lists its plugins as b, a, z so that the expected order cannot come from the
  // manifest. The option for "g" stands before that feature is declared, which the parser accepts
  // for options.
  tree_.install("zed", "1.0",
                feature("f", true) +
                    "[[option]]\nfeature = \"f\"\nid = \"speed\"\nlabel = \"Speed\"\ntype = \"integer\"\nmax = 9\n"
                    "default = 3\n[[option]]\nfeature = \"f\"\nid = \"on\"\nlabel = \"On\"\n"
                    "[[option]]\nfeature = \"g\"\nid = \"other\"\nlabel = \"Other\"\n" +
                    feature("g", false) + plugin("f", "b.plugin") + plugin("f", "a.plugin") + plugin("f", "z.keyed"));
  scan();
  add_plugin("a.plugin");
  add_plugin("b.plugin", act_b);
  add_plugin("z.keyed", act_a, "gpu");
  // Only "on" is given a value; "speed" is left to its default so that both sources appear in the
  // activation.
  c_.selections["zed"].features["f"].values["on"] = "true";
  const ModPlan plan = resolve();
  EXPECT_TRUE(plan.ok);
  // The order is that of the claims as issues spell them: "exclusive:gpu" sorts before
  // "plugin:a.plugin", and that before "plugin:b.plugin". The plugin with a key therefore comes
  // first although its id sorts last.
  EXPECT_EQ(activations(plan), (std::vector<std::string>{"zed/f:z.keyed", "zed/f:a.plugin", "zed/f:b.plugin"}));
  const ModActivation& b = plan.activations[2];
  EXPECT_EQ(b.activate, &act_b);
  EXPECT_EQ(b.package_directory, tree_.version_dir("zed", "1.0"));
  // A chosen value and a default of 3 filled in as text. The option "other" is absent because it
  // belongs to feature "g".
  EXPECT_EQ(b.option_values, (std::map<std::string, std::string>{{"on", "true"}, {"speed", "3"}}));
  EXPECT_TRUE(b.resource_paths.empty());
}

TEST_F(RmodResolve, PluginClaims) {
  // Three features on one plugin: the first in catalogue and manifest order
  // keeps it.
  tree_.install("bbb", "1.0", feature("one", true) + feature("two", true) + plugin("one", "p.shared") +
                                  plugin("two", "p.shared") + plugin("two", "p.none") + plugin("two", "p.nofn"));
  // "aaa" is installed second but comes first in the catalogue, so it wins p.shared. What decides
  // is catalogue order, not the order of installation.
  tree_.install("aaa", "1.0", feature("first", true) + plugin("first", "p.shared") + plugin("first", "p.key1") +
                                  feature("second", true) + plugin("second", "p.key2"));
  scan();
  add_plugin("p.shared");
  add_plugin("p.key1", act_a, "audio");
  add_plugin("p.key2", act_b, "audio");
  // Registered, but with no function to call. The resolver treats it like p.none, which was never
  // registered.
  c_.plugins["p.nofn"] = {nullptr, ""};
  const ModPlan plan = resolve();
  EXPECT_FALSE(plan.ok);
  // Each conflict is reported twice, once from each side, with the feature that lost the claim
  // first. Both of bbb's features are set against the holder aaa/first and not against each other.
  // The missing plugins come after the conflicts in manifest order: p.none stands before p.nofn
  // although p.nofn sorts first.
  EXPECT_EQ(issues(plan), (std::vector<std::string>{
                              "aaa/second aaa/first exclusive:audio: " + kConflict,
                              "aaa/first aaa/second exclusive:audio: " + kConflict,
                              "bbb/one aaa/first plugin:p.shared: " + kConflict,
                              "aaa/first bbb/one plugin:p.shared: " + kConflict,
                              "bbb/two aaa/first plugin:p.shared: " + kConflict,
                              "aaa/first bbb/two plugin:p.shared: " + kConflict,
                              "bbb/two plugin:p.none: The executable does not provide this trusted plugin.",
                              "bbb/two plugin:p.nofn: The executable does not provide this trusted plugin.",
                          }));
  // The holder keeps its activations even though conflicts were reported against it; only the
  // later claims are dropped. A plan that is not ok can therefore still contain activations.
  EXPECT_EQ(activations(plan), (std::vector<std::string>{"aaa/first:p.key1", "aaa/first:p.shared"}));
}

// For the calls that edit selections through the C interface. c and x are one object, seen through
// its C type and its C++ type. The catalogue is scanned but nothing is resolved, so the selections
// and the stored plan start out empty, and the tests use that to show that a refused call adds
// nothing. The aliases below give each group of tests its own suite name.
struct CtxFixture : public ::testing::Test {
  void SetUp() override {
    c = modcore_create();
    x = reinterpret_cast<ModCoreContext*>(c);
    x->mods_root = tree.root;
    x->target_game_id = kGame;
    x->target_rom_sha256 = kRom;
    // The two features differ in what a test can tell from them. "f" is off by default and has an
    // option, a resource and a plugin; "g" is on by default and has only a resource. Both
    // resources are required and have no file, so each enabled feature contributes exactly one
    // issue.
    tree.install("pkg", "1.0",
                 feature("f", false) + feature("g", true) +
                     "[[option]]\nfeature = \"f\"\nid = \"mode\"\nlabel = \"Mode\"\ntype = \"choice\"\n"
                     "default = \"a\"\n[[option.choice]]\nvalue = \"a\"\nlabel = \"A\"\n[[option.choice]]\n"
                     "value = \"b\"\nlabel = \"B\"\n[[resource]]\nfeature = \"f\"\nid = \"rom\"\nlabel = \"ROM\"\n"
                     "[[resource]]\nfeature = \"g\"\nid = \"disc\"\nlabel = \"Disc\"\n" +
                     plugin("f", "p.f"));
    std::string error;
    ASSERT_TRUE(scan_mod_catalog(*x, error)) << error;
    x->plugins["p.f"] = {act_a, ""};
  }
  void TearDown() override { modcore_destroy(c); }
  Tree tree;
  RmodContext* c = nullptr;
  ModCoreContext* x = nullptr;
};

using RmodSelectionEdits = CtxFixture;

TEST_F(RmodSelectionEdits, SwitchingAFeature) {
  x->last_error = "older";
  EXPECT_EQ(modcore_set_feature_enabled(c, nullptr, "f", 1), 0);
  EXPECT_EQ(modcore_set_feature_enabled(c, "pkg", nullptr, 1), 0);
  EXPECT_STREQ(modcore_last_error(c), "older") << "null arguments leave the error";
  EXPECT_EQ(modcore_set_feature_enabled(c, "pkg", "nosuch", 1), 0);
  EXPECT_STREQ(modcore_last_error(c), "Unknown package feature.");
  EXPECT_EQ(modcore_set_feature_enabled(c, "nopkg", "f", 1), 0);
  EXPECT_STREQ(modcore_last_error(c), "Unknown package feature.");
  // Looking up an unknown package or feature must not create an entry for it on the way.
  EXPECT_TRUE(x->selections.empty()) << "a failure changes no selection";
  EXPECT_EQ(modcore_set_feature_enabled(nullptr, "pkg", "f", 1), 0);

  // Any value other than 0 switches the feature on; 7 is stored as true.
  ASSERT_EQ(modcore_set_feature_enabled(c, "pkg", "f", 7), 1);
  EXPECT_STREQ(modcore_last_error(c), "");
  const ModFeatureSelection& f = x->selections["pkg"].features["f"];
  EXPECT_TRUE(f.enabled && f.explicit_);
  EXPECT_EQ(x->selections["pkg"].version, "1.0");
  ASSERT_EQ(modcore_issue_count(c), 2u) << "resolved again: both features lack their resource";
  // The missing resource is an issue but does not hold back the activation.
  EXPECT_EQ(activations(x->resolved_plan), (std::vector<std::string>{"pkg/f:p.f"}));
  ASSERT_EQ(modcore_set_feature_enabled(c, "pkg", "g", 0), 1);
  // With "g" off, its resource is no longer checked, and the issue for f's resource is the one
  // left.
  EXPECT_EQ(modcore_issue_count(c), 1u);
}

TEST_F(RmodSelectionEdits, SettingAnOption) {
  // The feature has to be enabled first: without an activation in the plan there would be no
  // option values to look at in the end.
  ASSERT_EQ(modcore_set_feature_enabled(c, "pkg", "f", 1), 1);
  const ModPlan before = x->resolved_plan;
  // A copy, not a reference, so it still shows the state before the rejected value.
  const auto selections = x->selections;
  x->last_error = "older";
  // Each pass replaces one of the four strings with null. All four must be refused without
  // touching the error.
  for (int i = 0; i < 4; i++) {
    const char* a[4] = {"pkg", "f", "mode", "b"};
    a[i] = nullptr;
    EXPECT_EQ(modcore_set_feature_option(c, a[0], a[1], a[2], a[3]), 0);
    EXPECT_STREQ(modcore_last_error(c), "older");
  }
  EXPECT_EQ(modcore_set_feature_option(c, "pkg", "g", "mode", "b"), 0) << "the option is the other feature's";
  EXPECT_STREQ(modcore_last_error(c), "Unknown feature option.");
  EXPECT_EQ(modcore_set_feature_option(c, "nopkg", "f", "mode", "b"), 0);
  EXPECT_STREQ(modcore_last_error(c), "Unknown feature option.");
  // A made-up issue in the stored plan shows whether a resolution took place, since a new plan
  // would not contain it.
  x->resolved_plan.issues.push_back({"marker", "", "", "", "", ""});
  EXPECT_EQ(modcore_set_feature_option(c, "pkg", "f", "mode", "c"), 0);
  EXPECT_STREQ(modcore_last_error(c), "Mode has an unknown choice");
  EXPECT_EQ(x->resolved_plan.issues.back().package_id, "marker") << "a rejected value does not resolve";
  EXPECT_EQ(x->selections["pkg"].features["f"].values, selections.at("pkg").features.at("f").values);

  ASSERT_EQ(modcore_set_feature_option(c, "pkg", "f", "mode", "b"), 1);
  EXPECT_STREQ(modcore_last_error(c), "");
  EXPECT_EQ(x->selections["pkg"].features["f"].values.at("mode"), "b");
  // The count is back to what it was before the marker, so the accepted value did replace the
  // stored plan.
  EXPECT_EQ(x->resolved_plan.issues.size(), before.issues.size());
  EXPECT_EQ(x->resolved_plan.activations.at(0).option_values.at("mode"), "b");
}

using RmodResourcePaths = CtxFixture;

TEST_F(RmodResourcePaths, ChoosingAPathDoesNotResolve) {
  x->last_error = "older";
  for (int i = 0; i < 4; i++) {
    const char* a[4] = {"pkg", "f", "rom", "/p"};
    a[i] = nullptr;
    EXPECT_EQ(modcore_set_feature_resource(c, a[0], a[1], a[2], a[3]), 0);
  }
  EXPECT_EQ(modcore_set_feature_resource(c, "nopkg", "f", "rom", "/p"), 0);
  EXPECT_STREQ(modcore_last_error(c), "older") << "an unknown package says nothing";
  // The resource exists in the package but under "g", so the lookup has to match both feature and
  // resource id. Unlike an unknown package, this sets a message.
  EXPECT_EQ(modcore_set_feature_resource(c, "pkg", "f", "disc", "/p"), 0) << "declared for feature g";
  EXPECT_STREQ(modcore_last_error(c), "Unknown feature resource");
  EXPECT_TRUE(x->selections.empty());
  EXPECT_EQ(modcore_set_feature_resource(nullptr, "pkg", "f", "rom", "/p"), 0);

  // Stored by hand, because setting a resource does not resolve and the issue count below is read
  // from this plan.
  x->resolved_plan = resolve_mod_plan(*x);
  ASSERT_EQ(issues(x->resolved_plan), (std::vector<std::string>{"pkg/g resource:disc: Required: select a file"}));
  const fs::path disc = tree.dir / "disc.bin";
  write_file(disc, "d");
  // A path that does not exist is accepted, since files are looked at only during resolution. The
  // next call replaces it.
  ASSERT_EQ(modcore_set_feature_resource(c, "pkg", "g", "disc", "/nowhere"), 1);
  ASSERT_EQ(modcore_set_feature_resource(c, "pkg", "g", "disc", disc.c_str()), 1);
  EXPECT_STREQ(modcore_last_error(c), "");
  EXPECT_EQ(x->selections["pkg"].features["g"].resources.at("disc"), disc.string()) << "the second path is kept";
  EXPECT_EQ(modcore_issue_count(c), 1u) << "the old issue stays until the next resolution";
  // An empty path is accepted as well, and is stored as an entry, not dropped.
  ASSERT_EQ(modcore_set_feature_resource(c, "pkg", "f", "rom", ""), 1);
  const ModFeatureSelection& f = x->selections["pkg"].features["f"];
  EXPECT_FALSE(f.explicit_) << "a selection made here is neither enabled nor disabled by the user";
  EXPECT_EQ(f.resources.at("rom"), "");
  x->resolved_plan = resolve_mod_plan(*x);
  // The path chosen for "disc" exists, so its issue is gone. The empty path of "rom" raises none
  // because "f" is still off, the state its manifest gives it.
  EXPECT_EQ(modcore_issue_count(c), 0u);
}

}  // namespace
