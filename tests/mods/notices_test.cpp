// An enabled feature whose package (or feature) is not there is named at
// every start, on the provider's notice list the host prints and the Mods
// page shows, and can be turned off from there.
#include "mods/notices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "mods/catalogue.h"
#include "mods/provider.h"
#include "mods/state_file.h"
#include "tests/mods/mods_tree.h"

namespace {

using namespace mods;
using mods_tree::feature;
using mods_tree::Tree;
namespace fs = std::filesystem;

// The text serves twice: as input in state.toml and as the string searched for in the file the
// program writes. Key order, spacing and the leading blank line must therefore match the writer's
// output.
std::string enabled(const std::string& package, const std::string& feature, bool on = true) {
  return "\n[[feature]]\npackage_id = \"" + package + "\"\nid = \"" + feature + "\"\nenabled = " +
         (on ? "true" : "false") + "\n";
}

// Success gives an empty string, so comparing with "" prints the error when a start fails.
std::string start(const fs::path& root) {
  std::string error;
  return mod_runtime_initialize(root, mods_tree::kGame, mods_tree::kSha, &error) ? "" : error;
}

// The count sizes the list first, then each index must answer 1.
std::vector<RecompLauncherCModIssue> listed() {
  const RecompLauncherCModProvider& p = provider_table();
  std::vector<RecompLauncherCModIssue> out(p.notice_count(p.context));
  for (size_t i = 0; i < out.size(); i++) EXPECT_EQ(p.notice_get(p.context, (int32_t)i, &out[i]), 1);
  return out;
}

TEST(MissingFeature, NamedAtEveryStartUntilTurnedOff) {
  Tree tree;
  tree.package("present", "1.0", feature("kept"));
  // Of the four entries only two may be named: a missing package and a missing feature in a
  // present package. The installed feature and the entry already off must stay silent.
  std::ofstream(tree.root / "state.toml") << "format_version = 1\n" + enabled("demo.msu", "music") +
                                                 enabled("present", "kept") + enabled("present", "renamed") +
                                                 enabled("gone.off", "f", false);
  // The second run shows that the notices come back at a later start and do not pile up.
  for (int run = 0; run < 2; run++) {
    ASSERT_EQ(start(tree.root), "");
    const std::vector<RecompLauncherCModIssue> n = listed();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_STREQ(n[0].message, "enabled feature \"music\" of package \"demo.msu\" is left out: package \"demo.msu\" is "
                               "not installed");
    EXPECT_STREQ(n[0].other_package, "demo.msu");
    EXPECT_STREQ(n[0].other_feature, "music");
    EXPECT_STREQ(n[1].message, "enabled feature \"renamed\" of package \"present\" is left out: package \"present\" "
                               "1.0 has no such feature");
  }
  const RecompLauncherCModProvider& p = provider_table();
  // A missing feature can be turned off but not on, and a package that no entry mentions is
  // refused even for turning off.
  EXPECT_EQ(p.feature_enable(p.context, "demo.msu", "music", 1), 0) << "only turning off";
  EXPECT_EQ(p.feature_enable(p.context, "demo.msu", "music", 0), 1);
  EXPECT_EQ(p.feature_enable(p.context, "never.seen", "x", 0), 0);
  ASSERT_EQ(listed().size(), 1u);
  {
    // Kept at once, with no Play and no save after it.
    std::ifstream in(tree.root / "state.toml");
    // The empty braces make the end-of-stream iterator, so the whole file is read.
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find(enabled("demo.msu", "music", false)), std::string::npos) << text;
  }
  std::string error;
  // A full save followed by a new start shows that the entry is kept as disabled and not dropped,
  // although its package is still missing.
  ASSERT_TRUE(write_mod_state(mod_runtime_state(), &error)) << error;
  ASSERT_EQ(start(tree.root), "");
  ASSERT_EQ(listed().size(), 1u) << "turned off for good";
  EXPECT_STREQ(listed()[0].other_feature, "renamed");
  std::ifstream in(tree.root / "state.toml");
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(text.find(enabled("demo.msu", "music", false)), std::string::npos) << text;
}

}  // namespace
