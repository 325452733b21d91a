// Feature state and resolution on catalogues built in the test.
#include "mods/resolve.h"

#include <gtest/gtest.h>

#include <cstring>

#include "mods/catalogue.h"
#include "tests/mods/mods_tree.h"

namespace {

using namespace mods;
using mods_tree::feature;
using mods_tree::Tree;

// Runs feature resolution against packages written into tree_. A test adds its packages, calls
// start() to initialize the runtime from that tree, changes feature state through the helpers and
// then reads the issues and plugins recorded in the resolution. Packages have to exist before
// start(), or be picked up by a later catalogue scan. All helpers work on the one state returned
// by mod_runtime_state(), so a change made through enable() or disable() is visible to every later
// lookup in the same test.
class Resolve : public testing::Test {
 protected:
  // Reports the loader's error text here and also returns the result, so a caller can stop with
  // ASSERT_TRUE before dereferencing packages that were not loaded.
  bool start() {
    std::string error;
    const bool ok = mod_runtime_initialize(tree_.root, mods_tree::kGame, mods_tree::kSha, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  ModRuntimeState& s() { return mod_runtime_state(); }
  // Dereferences the lookup without a check, as f() does with the feature. The id must therefore
  // name an installed package, because active_version gives a null pointer for an unknown one.
  const ModPackageVersion& v(const std::string& id) { return *active_version(s(), id); }
  const ModFeature& f(const std::string& pkg, const std::string& id) { return *find_feature(v(pkg), id); }
  bool on(const std::string& pkg, const std::string& id) { return feature_enabled(s(), v(pkg), f(pkg, id)); }
  // Three steps in a fixed order: switch the feature on, switch off whatever still has an unmet
  // requirement, then rebuild the resolution. Without the last step issues_of() would read results
  // from before the change.
  void enable(const std::string& pkg, const std::string& id) {
    enable_feature(s(), v(pkg), f(pkg, id), 0);
    disable_unsatisfied_features(s());
    refresh_resolution(s());
  }
  void disable(const std::string& pkg, const std::string& id) {
    disable_feature(s(), v(pkg), f(pkg, id));
    disable_unsatisfied_features(s());
    refresh_resolution(s());
  }
  // Returns copies in the order in which the resolution holds them. The tests index into the
  // result, so that order is part of what they check.
  std::vector<ModIssue> issues_of(const std::string& pkg, const std::string& id) {
    std::vector<ModIssue> out;
    for (const ModIssue& i : s().resolution.issues)
      if (i.package_id == pkg && i.feature_id == id) out.push_back(i);
    return out;
  }
  Tree tree_;
};

void activate_plug() {}

TEST_F(Resolve, UntargetedPackageGivesOnlyTheTargetIssue) {
  // Both features have a second reason to fail: a requires a package that is not installed and b
  // names a plugin nobody registered. Finding exactly one issue for each shows that the target
  // issue replaces the others.
  tree_.package("untargeted", "1", feature("a", "default_enabled = true\nrequires = \"none/x\"\n") +
                                       "[[feature]]\nid = \"b\"\nname = \"B\"\ndefault_enabled = true\n"
                                       "[[plugin]]\nfeature = \"b\"\nid = \"unregistered\"\n",
                false);
  ASSERT_TRUE(start());
  for (const char* id : {"a", "b"}) {
    const auto issues = issues_of("untargeted", id);
    ASSERT_EQ(issues.size(), 1u) << id;
    EXPECT_EQ(issues[0].resource_label, "target:vornhollow");
    EXPECT_EQ(issues[0].message, "This feature does not support the selected stock ROM.");
  }
  EXPECT_FALSE(s().resolution.ok);
}

TEST_F(Resolve, RequirementIssuesAndTheCascade) {
  tree_.package("base", "1", feature("b") + feature("other"));
  tree_.package("top", "1",
                feature("a", "requires = \"base/b\"\n") + feature("c", "requires = \"top/a\"\n") +
                    feature("lacking", "requires = \"base/missing\"\n"));
  ASSERT_TRUE(start());
  enable("top", "lacking");
  auto issues = issues_of("top", "lacking");
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].message, "Requires base/missing, which is not installed.");
  EXPECT_EQ(issues[0].other_package_id, "");
  EXPECT_EQ(issues[0].resource_label, "requires:base/missing");
  EXPECT_TRUE(on("top", "lacking"));  // a requirement not installed switches nothing off

  enable("top", "c");  // switches on a, then b
  EXPECT_TRUE(on("top", "c") && on("top", "a") && on("base", "b"));
  // The cascade has to travel two steps: a loses base/b, and c then loses top/a.
  disable("base", "b");
  EXPECT_FALSE(on("top", "a"));
  EXPECT_FALSE(on("top", "c"));

  // Turned off (default on, requirement off): the label names the package
  // and feature of a package with two features.
  s().preferences["top"].features["a"] = FeaturePreference{true, true, {}, {}};
  // Only the resolution is rebuilt here. Going through enable() would switch base/b on as well,
  // and disable_unsatisfied_features would switch a off again.
  refresh_resolution(s());
  issues = issues_of("top", "a");
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].message, "Requires base (b name), which is turned off.");
  EXPECT_EQ(issues[0].other_package_id, "base");
  EXPECT_EQ(issues[0].other_feature_id, "b");
  EXPECT_EQ(requirement_label(s(), "top/a"), "top (a name)");
  // A requirement on a package that is not installed has no display name to show, so the label is
  // the requirement text itself.
  EXPECT_EQ(requirement_label(s(), "none/x"), "none/x");
}

TEST_F(Resolve, LongChainsAndCycles) {
  std::string body;
  // Builds a line of requirements: f0 needs f1, f1 needs f2 and so on up to f19, which needs
  // nothing.
  for (int i = 0; i < 20; i++) {
    const std::string next = i + 1 < 20 ? "requires = \"chain/f" + std::to_string(i + 1) + "\"\n" : "";
    body += feature("f" + std::to_string(i), next);
  }
  tree_.package("chain", "1", body);
  tree_.package("loop", "1", feature("a", "requires = \"loop/b\"\n") + feature("b", "requires = \"loop/a\"\n"));
  ASSERT_TRUE(start());
  // Called directly instead of through enable(), so that the state before the cascade can be seen.
  enable_feature(s(), v("chain"), f("chain", "f0"), 0);
  // Switching on f0 pulls in f1 to f17, 18 features in all, and stops there. f17 is then on while
  // its requirement f18 is off.
  for (int i = 0; i < 20; i++) EXPECT_EQ(on("chain", "f" + std::to_string(i)), i <= 17) << i;
  disable_unsatisfied_features(s());
  // The unmet requirement of f17 brings down the whole line back to f0. The cascade leaves chosen
  // set for f0 to f17, so the record that they were switched on survives their being off.
  for (int i = 0; i < 20; i++) {
    EXPECT_FALSE(on("chain", "f" + std::to_string(i))) << i;
    EXPECT_EQ(s().preferences["chain"].features["f" + std::to_string(i)].chosen, i <= 17) << i;
  }
  // Each half of the cycle requires the other. Enabling has to end instead of going round forever,
  // and the cascade must accept both because each finds its requirement on.
  enable("loop", "a");
  EXPECT_TRUE(on("loop", "a") && on("loop", "b"));
}

TEST_F(Resolve, PluginClaims) {
  // The plugin is registered so that its claimers get the conflict issue and not the one about a
  // plugin the executable does not provide.
  ASSERT_EQ(snes_mod_register_activation_plugin("shared-plugin", activate_plug), 1);
  const std::string claim = "[[plugin]]\nfeature = \"%\"\nid = \"shared-plugin\"\n";
  // Returns a feature table followed by its plugin table, with the percent sign replaced by the
  // feature id.
  auto claimer = [&](const std::string& id, bool on_by_default) {
    std::string c = claim;
    c.replace(c.find('%'), 1, id);
    return feature(id, on_by_default ? "default_enabled = true\n" : "") + c;
  };
  tree_.package("aaa", "1", claimer("one", true) + claimer("two", true));
  tree_.package("bbb", "1", claimer("three", true) + feature("lonely", "default_enabled = true\n") +
                                "[[plugin]]\nfeature = \"lonely\"\nid = \"not-built\"\n");
  ASSERT_TRUE(start());
  // The first claimer gets one issue for each rival, two and three. Each later claimer gets a
  // single issue naming the first, so two and three do not report each other.
  auto first = issues_of("aaa", "one");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].other_feature_id, "two");
  EXPECT_EQ(first[1].other_package_id, "bbb");
  EXPECT_EQ(first[1].other_feature_id, "three");
  EXPECT_EQ(first[0].message, "Two enabled features claim the same trusted plugin.");
  EXPECT_EQ(issues_of("aaa", "two").size(), 1u);
  EXPECT_EQ(issues_of("aaa", "two")[0].other_feature_id, "one");
  EXPECT_EQ(issues_of("bbb", "three").size(), 1u);
  EXPECT_EQ(issues_of("bbb", "lonely")[0].message, "The executable does not provide this trusted plugin.");
  // Of the three claimers only the first keeps the plugin in the resolution, and the plugin that
  // is not built is left out.
  ASSERT_EQ(s().resolution.plugins.size(), 1u);
  EXPECT_EQ(s().resolution.plugins[0].package_id, "aaa");
  EXPECT_EQ(s().resolution.plugins[0].feature_id, "one");

  // Through the provider's issue records.
  EXPECT_EQ(provider_feature_issue_count(nullptr, "aaa", "one"), 2u);
  // The fill pattern makes an unwritten record recognizable: four bytes of 0x5A read back as
  // 0x5A5A5A5A in severity.
  RecompLauncherCModIssue rec;
  std::memset(&rec, 0x5A, sizeof rec);
  EXPECT_EQ(provider_feature_issue_get(nullptr, "aaa", "one", 1, &rec), 1);
  EXPECT_EQ(rec.severity, 2);
  EXPECT_STREQ(rec.resource, "plugin:shared-plugin");
  EXPECT_STREQ(rec.other_feature, "three");
  std::memset(&rec, 0x5A, sizeof rec);
  // There are two issues, so the valid indexes are 0 and 1. Index 2 is refused without writing to
  // the record.
  EXPECT_EQ(provider_feature_issue_get(nullptr, "aaa", "one", 2, &rec), 0);
  EXPECT_EQ(rec.severity, 0x5A5A5A5A);  // untouched
  EXPECT_EQ(provider_feature_issue_get(nullptr, "aaa", "one", -1, &rec), 0);

  // Switching on one claimer switches the other off.
  enable("aaa", "two");
  EXPECT_TRUE(on("aaa", "two"));
  EXPECT_FALSE(on("aaa", "one"));
  EXPECT_FALSE(on("bbb", "three"));
}

TEST_F(Resolve, DistinctOptionsAndVersions) {
  // Three options that each offer only x and default to it, so all of them collide.
  std::string opts;
  for (const char* id : {"left", "middle", "right"})
    opts += std::string("[[option]]\nfeature = \"pick\"\nid = \"") + id + "\"\nlabel = \"" + id +
            " slot\"\ntype = \"choice\"\ndefault = \"x\"\n[[option.choice]]\nvalue = \"x\"\nlabel = \"X\"\n";
  tree_.package("opts", "1.9", feature("pick", "default_enabled = true\ndistinct_options = \"left, middle, right\"\n") +
                                   opts);
  // This version has no distinct options. The issues below can only come from 1.9, which sorts
  // above 1.10 byte by byte because 9 is greater than 1.
  tree_.package("opts", "1.10", feature("pick"));
  ASSERT_TRUE(start());
  const auto issues = issues_of("opts", "pick");
  // Later options are compared with left, the first holder of the value. The pair middle and right
  // gets no issue of its own.
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].resource_label, "distinct-options:middle");
  EXPECT_EQ(issues[0].message, "left slot and middle slot use the same choice. Select a different position or assignment.");
  EXPECT_EQ(issues[1].message, "left slot and right slot use the same choice. Select a different position or assignment.");
  EXPECT_EQ(s().preferences["opts"].selected_version, "1.9");
  tree_.package("opts", "1.11", feature("pick"));
  std::string error;
  ASSERT_TRUE(scan_package_catalogue(s(), &error)) << error;
  EXPECT_EQ(active_version(s(), "opts")->version, "1.9");
  EXPECT_EQ(snes_mod_runtime_feature_enabled_c("opts", "pick"), 1);
  EXPECT_EQ(snes_mod_runtime_feature_enabled_c("opts", "nope"), 0);
}

}  // namespace
