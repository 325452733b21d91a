// The launcher-side option overrides, the forwarding of option changes to a
// provider, and the visibility rules, over fake providers.
#include "mods/option_overrides.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The count is taken from the whole list, but at most eight patterns are copied, the number of
// slots the record has. A test that wants a count beyond the slots sets it by hand.
ModOptionOverride with_patterns(std::vector<std::string> patterns, const char* label = "Images") {
  ModOptionOverride o;
  // Clearing the record first leaves the unused pattern slots as empty strings.
  std::memset(&o, 0, sizeof o);
  std::snprintf(o.filter_label, sizeof o.filter_label, "%s", label);
  o.pattern_count = (uint32_t)patterns.size();
  for (size_t i = 0; i < patterns.size() && i < 8; i++)
    std::snprintf(o.patterns[i], sizeof o.patterns[i], "%s", patterns[i].c_str());
  return o;
}

// The overrides outlive a test because they are kept outside the fixture, so each test ends by
// clearing them. The two providers stay empty: only their addresses matter, as part of the key.
class Overrides : public ::testing::Test {
 protected:
  void TearDown() override { mod_option_overrides_reset_for_test(); }
  RecompLauncherCModProvider a_{}, b_{};
};

TEST_F(Overrides, SetGetRemove) {
  // Eight real patterns fill the slots, so the count of nine is the only thing left to refuse.
  ModOptionOverride nine = with_patterns({"1", "2", "3", "4", "5", "6", "7", "8"});
  nine.pattern_count = 9;
  EXPECT_EQ(mod_option_override_set(&a_, "pkg", "f", "opt", &nine), 0);
  // An empty pattern within the count is refused, as is the one below that fills its slot without
  // a terminator.
  ModOptionOverride hole = with_patterns({"*.png", ""});
  EXPECT_EQ(mod_option_override_set(&a_, "pkg", "f", "opt", &hole), 0);
  ModOptionOverride unterminated = with_patterns({"*.png"});
  std::memset(unterminated.patterns[0], 'x', sizeof unterminated.patterns[0]);
  EXPECT_EQ(mod_option_override_set(&a_, "pkg", "f", "opt", &unterminated), 0);
  // No patterns at all is allowed: the override then carries just its label.
  const ModOptionOverride none = with_patterns({});
  EXPECT_EQ(mod_option_override_set(&a_, "pkg", "f", "opt", &none), 1);

  ModOptionOverride out;
  // The record starts with non-zero bytes, so the empty pattern read below must have been written
  // by the call.
  std::memset(&out, 0x5A, sizeof out);
  ASSERT_EQ(mod_option_override_get(&a_, "pkg", "f", "opt", &out), 1);
  EXPECT_STREQ(out.filter_label, "Images");
  EXPECT_EQ(out.pattern_count, 0u);
  EXPECT_EQ(out.patterns[0][0], 0);
  EXPECT_EQ(mod_option_override_get(&b_, "pkg", "f", "opt", &out), 0);  // another provider
  // A failed read clears the record: the label still held "Images" from the read before.
  EXPECT_EQ(out.filter_label[0], 0);
  // A null feature does not act as a wildcard. Nothing is stored under the empty feature yet, so
  // the entry for "f" is not found.
  EXPECT_EQ(mod_option_override_get(&a_, "pkg", nullptr, "opt", &out), 0);

  // Keys: a null feature is the empty one; ids of 96 characters are refused.
  const ModOptionOverride two = with_patterns({"*.png", "*.bmp"});
  EXPECT_EQ(mod_option_override_set(&a_, "pkg", nullptr, "opt", &two), 1);
  ASSERT_EQ(mod_option_override_get(&a_, "pkg", "", "opt", &out), 1);
  EXPECT_STREQ(out.patterns[1], "*.bmp");
  EXPECT_EQ(mod_option_override_set(&a_, std::string(96, 'p').c_str(), "f", "opt", &two), 0);
  EXPECT_EQ(mod_option_override_set(&a_, "", "f", "opt", &two), 0);
  EXPECT_EQ(mod_option_override_set(nullptr, "pkg", "f", "opt", &two), 0);

  // A null override removes the entry, and removing one that was never set also succeeds.
  EXPECT_EQ(mod_option_override_set(&a_, "pkg", "f", "never-set", nullptr), 1);
  EXPECT_EQ(mod_option_override_set(&a_, "pkg", "f", "opt", nullptr), 1);
  EXPECT_EQ(mod_option_override_get(&a_, "pkg", "f", "opt", &out), 0);
  // Only the entry under the empty feature is left at this point, and forgetting the provider must
  // drop it too.
  mod_option_overrides_forget(&a_);
  EXPECT_EQ(mod_option_override_get(&a_, "pkg", "", "opt", &out), 0);
}

// The limit of 128 is shared between providers: b_ holds nothing itself but is refused once a_ has
// filled the table.
TEST_F(Overrides, AtMost128) {
  const ModOptionOverride o = with_patterns({"*"});
  for (int i = 0; i < 128; i++)
    ASSERT_EQ(mod_option_override_set(&a_, "pkg", "f", ("o" + std::to_string(i)).c_str(), &o), 1) << i;
  EXPECT_EQ(mod_option_override_set(&a_, "pkg", "f", "o128", &o), 0);
  EXPECT_EQ(mod_option_override_set(&b_, "pkg", "f", "o0", &o), 0);
  const ModOptionOverride other = with_patterns({"*.txt"}, "Text");
  EXPECT_EQ(mod_option_override_set(&a_, "pkg", "f", "o77", &other), 1);  // replacing still works
  ModOptionOverride out;
  ASSERT_EQ(mod_option_override_get(&a_, "pkg", "f", "o77", &out), 1);
  EXPECT_STREQ(out.filter_label, "Text");
  // Forgetting a provider without entries must not touch those of another.
  mod_option_overrides_forget(&b_);
  EXPECT_EQ(mod_option_override_get(&a_, "pkg", "f", "o0", &out), 1);
}

// The fake serves the feature list, logs each set call as text and returns whatever answer the
// test chose.
struct Fake {
  RecompLauncherCModProvider table{};
  std::vector<RecompLauncherCModFeature> features;
  std::string calls;
  int32_t answer = 1;
};
// The slots below read this pointer and ignore their context argument, so they work only after
// SetUp has pointed it at the test's fake.
Fake* g_fake = nullptr;

int32_t feature_count(void*) { return (int32_t)g_fake->features.size(); }
int32_t feature_get(void*, int32_t i, RecompLauncherCModFeature* out) {
  if (i < 0 || (size_t)i >= g_fake->features.size()) return 0;
  *out = g_fake->features[(size_t)i];
  return 1;
}
// Each call ends in a semicolon, so one string comparison checks the calls, their arguments and
// their order together.
int32_t set_option(void*, const char* p, const char* o, const char* v) {
  g_fake->calls += std::string("set_option ") + p + " " + o + "=" + v + ";";
  return g_fake->answer;
}
int32_t feature_set_option(void*, const char* p, const char* f, const char* o, const char* v) {
  g_fake->calls += std::string("feature_set_option ") + p + "/" + f + " " + o + "=" + v + ";";
  return g_fake->answer;
}

// The hidden flag comes before the enabled one, and both are plain integers, so swapped arguments
// would compile.
RecompLauncherCModFeature feature_record(const char* package, uint32_t hidden, uint32_t enabled) {
  RecompLauncherCModFeature f;
  std::memset(&f, 0, sizeof f);
  std::snprintf(f.package_id, sizeof f.package_id, "%s", package);
  std::snprintf(f.feature_id, sizeof f.feature_id, "%s", "x");
  f.hidden = hidden;
  f.enabled = enabled;
  return f;
}

class Forwarding : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fake = &fake_;
    // Only these four slots are filled, and a test empties one again to see how a missing slot is
    // handled.
    fake_.table.feature_count = feature_count;
    fake_.table.feature_get = feature_get;
    fake_.table.set_option = set_option;
    fake_.table.feature_set_option = feature_set_option;
  }
  Fake fake_;
};

TEST_F(Forwarding, SetOption) {
  const RecompLauncherCModProvider* p = &fake_.table;
  // The longest value passed on is 127 characters. One of 128 is refused, and the empty log shows
  // that the provider was not asked.
  EXPECT_EQ(mod_provider_set_option(p, "pkg", "f", "o", std::string(128, 'v').c_str()), 0);
  EXPECT_EQ(fake_.calls, "") << "refused before any slot";
  EXPECT_EQ(mod_provider_set_option(p, "pkg", "f", "o", std::string(127, 'v').c_str()), 1);
  // With no feature named, the change goes to the package-level slot; with "f" it goes to the
  // feature's slot.
  EXPECT_EQ(mod_provider_set_option(p, "pkg", nullptr, "o", "1"), 1);
  EXPECT_EQ(fake_.calls, "feature_set_option pkg/f o=" + std::string(127, 'v') + ";set_option pkg o=1;");
  fake_.answer = 7;
  EXPECT_EQ(mod_provider_set_option(p, "pkg", "", "o", "1"), 1);  // reduced to 0/1
  // A missing slot answers 0 instead of being called.
  fake_.table.set_option = nullptr;
  EXPECT_EQ(mod_provider_set_option(p, "pkg", "", "o", "1"), 0);
  EXPECT_STREQ(text_or_empty(nullptr), "");
  EXPECT_STREQ(default_language_code(), "en");
}

TEST_F(Forwarding, Visibility) {
  const RecompLauncherCModProvider* p = &fake_.table;
  // This package is kept out by its id alone, since the record is enabled and not hidden.
  const RecompLauncherCModFeature psx = feature_record("psx.runtime.settings", 0, 1);
  EXPECT_FALSE(mod_feature_visible(p, &psx));
  EXPECT_FALSE(mod_feature_visible(p, nullptr));
  const RecompLauncherCModFeature shown = feature_record("pkg", 0, 0);
  // While the provider's first flag is 0, a hidden feature still shows as long as it is enabled,
  // so that it can be seen and turned off. With the flag at 1 it is left out even then.
  const RecompLauncherCModFeature hidden_on = feature_record("pkg", 1, 1);
  const RecompLauncherCModFeature hidden_off = feature_record("pkg", 1, 0);
  EXPECT_TRUE(mod_feature_visible(p, &shown));
  EXPECT_TRUE(mod_feature_visible(p, &hidden_on));
  EXPECT_FALSE(mod_feature_visible(p, &hidden_off));
  fake_.table.flags[0] = 1;
  EXPECT_FALSE(mod_feature_visible(p, &hidden_on));
  EXPECT_TRUE(mod_feature_hidden_by_provider(p, &hidden_on));

  fake_.features = {hidden_on, hidden_off, feature_record("other", 0, 0)};
  // Both features of "pkg" are hidden here, so just the one of "other" counts. A package with no
  // features in the list has nothing to hide and counts as visible.
  EXPECT_FALSE(mod_package_has_visible_feature(p, "pkg"));
  EXPECT_TRUE(mod_package_has_visible_feature(p, "other"));
  EXPECT_TRUE(mod_package_has_visible_feature(p, "featureless"));
  EXPECT_EQ(mod_visible_feature_count(p), 1);
  fake_.table.flags[0] = 0;
  EXPECT_TRUE(mod_package_has_visible_feature(p, "pkg"));
  // Clearing the flag brings back the hidden feature that is enabled, which makes two with the one
  // of "other"; the disabled one stays out.
  EXPECT_EQ(mod_visible_feature_count(p), 2);
  EXPECT_EQ(mod_visible_feature_count(nullptr), 0);
}

}  // namespace
