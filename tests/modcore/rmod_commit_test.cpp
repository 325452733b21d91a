// Committing a plan over an opened mods root: the image and plan checks, the
// active mod identity against a recomputation from its definition, what
// changes it and what does not, and what a failed commit leaves in place.
#include "modcore/rmod/rmod_commit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "modcore/rmod/rmod_c.h"
#include "tests/modcore/identity_fields.h"
#include "tests/modcore/rmod_tree.h"

namespace {

using namespace modcore::rmod;
using namespace rmod_test;

// SetUp writes these bytes to game.sfc and uses their digest as rom_, both in the manifests and in
// open(), so a commit accepts a file with exactly this content.
const std::string kImage = "the original cartridge image";
// The last byte matters later: WhatChangesTheIdentityAndWhatDoesNot swaps 0xff for 0xfe to show
// that one changed byte in a package file is enough to change the identity.
const std::string kTiles = std::string("\x01\x02\x03\xff", 4);

// The feature "look" starts enabled and "extra" disabled, so a fresh selection leads to one
// activation, p.look. Both resources are optional, which lets the plan pass with no path set, and
// the range 0 to 9 admits the values 3 and 5 that tests give to "speed".
const std::string kAlphaBody =
    feature("look", true) + feature("extra", false) +
    "[[option]]\nfeature = \"look\"\nid = \"speed\"\nlabel = \"Speed\"\ntype = \"integer\"\ndefault = 2\n"
    "min = 0\nmax = 9\n"
    "[[option]]\nfeature = \"extra\"\nid = \"hidden\"\nlabel = \"Hidden\"\n"
    "[[resource]]\nfeature = \"look\"\nid = \"art\"\nlabel = \"Art\"\nrequired = false\n"
    "[[resource]]\nfeature = \"look\"\nid = \"pack\"\nlabel = \"Pack\"\nformat = \"directory\"\nrequired = false\n" +
    plugin("look", "p.look");

// Does nothing, but registration refuses a null function, so the plugin needs a real one.
void activate_look() {}

// Plugin functions take no arguments, so the context and image path reach the callback through
// globals. The result starts at -1, which a commit does not return in these tests, so a callback
// that never ran cannot pass for a refusal (0).
RmodContext* g_nested = nullptr;
std::string g_nested_image;
int g_nested_result = -1;
void commits_while_active() { g_nested_result = modcore_commit(g_nested, g_nested_image.c_str()); }

class RmodCommit : public ::testing::Test {
 protected:
  // The order matters: rom_ has to hold the image's digest before put_package copies it into a
  // manifest. The context is not opened here, so a test can still check the unopened state or
  // change the tree first.
  void SetUp() override {
    image_ = tree_.dir / "game.sfc";
    write_file(image_, kImage);
    rom_ = file_digest(kImage);
    put_package("alpha", kAlphaBody);
    write_file(tree_.version_dir("alpha", "1.0") / "data/tiles.bin", kTiles);
    put_package("beta", feature("b", false));
    ASSERT_EQ(modcore_register_plugin(c_, "p.look", nullptr, activate_look), 1);
  }
  // Runs before the members are destructed, so the context goes away while tree_ still exists.
  void TearDown() override { modcore_destroy(c_); }
  void put_package(const std::string& id, const std::string& body) {
    write_file(tree_.version_dir(id, "1.0") / "manifest.toml", manifest(id, "1.0", body, kGame, rom_));
  }
  void open() { ASSERT_EQ(modcore_open(c_, tree_.root.c_str(), kGame.c_str(), rom_.c_str()), 1) << error(); }
  int commit(const fs::path& image) { return modcore_commit(c_, image.c_str()); }
  // Goes through the C interface and does not check whether the identity is ready, so tests can
  // also read it after a refusal; before a first successful commit they expect 32 zero bytes.
  std::array<uint8_t, 32> identity() const {
    std::array<uint8_t, 32> out;
    modcore_plan_identity(c_, out.data());
    return out;
  }
  std::string error() const { return modcore_last_error(c_); }
  // The C handle points at the internal context, which gives tests a view of state such as
  // identity_ready and the two plans.
  ModCoreContext& ctx() { return *reinterpret_cast<ModCoreContext*>(c_); }
  // Commits and returns the identity, failing the test on a refusal.
  std::array<uint8_t, 32> committed() {
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(commit(image_), 1) << error();
    return identity();
  }
  void set_resource(const std::string& id, const std::string& path) {
    ASSERT_EQ(modcore_set_feature_resource(c_, "alpha", "look", id.c_str(), path.c_str()), 1);
  }
  // The identity of the fixture's selection, built from its definition.
  std::string expected_stream(const std::string& speed, const std::string& tiles, const std::string& art_record) {
    // The manifest is read back from disk, so its digest covers the bytes actually there. The two
    // files stand in byte order of their paths, "data/tiles.bin" before "manifest.toml". The art
    // record is passed in whole, since it is one field when unselected and two for a file; "pack"
    // is fixed as unselected, so this fits only while no pack path is set.
    const std::string manifest_text = read_file(tree_.version_dir("alpha", "1.0") / "manifest.toml");
    return field("vb-active-mods-v1") + field(kGame) + field(rom_) + field("package") + field("alpha") +
           field("1.0") + field("directory") + field("2") + field("data/tiles.bin") + field(file_digest(tiles)) +
           field("manifest.toml") + field(file_digest(manifest_text)) + field("feature") + field("look") +
           field("option") + field("speed") + field(speed) + field("resource") + field("art") + art_record +
           field("resource") + field("pack") + field("unselected");
  }

  Tree tree_;
  fs::path image_;
  std::string rom_;
  RmodContext* c_ = modcore_create();
};

const char* kNeedRom = "A verified original ROM is required before activating mods.";

TEST_F(RmodCommit, TheImageMustBeTheOpenedTarget) {
  EXPECT_EQ(commit(image_), 0) << "not opened yet";
  EXPECT_EQ(error(), kNeedRom);
  open();
  // An empty and a null path are refused with the same message as an unopened context, before any
  // attempt to read a file shows in the error.
  EXPECT_EQ(commit(""), 0);
  EXPECT_EQ(error(), kNeedRom);
  EXPECT_EQ(modcore_commit(c_, nullptr), 0);
  EXPECT_EQ(error(), kNeedRom);
  EXPECT_EQ(commit(tree_.dir / "missing.sfc"), 0);
  EXPECT_EQ(error(), "Cannot read original image or resource");
  EXPECT_EQ(commit(tree_.dir), 0) << "a folder opens but cannot be read";
  EXPECT_EQ(error(), "Original image or resource read failed");
  // One byte more than the real image gives another digest, so the file reads well but does not
  // match the target.
  write_file(tree_.dir / "other.sfc", kImage + "!");
  EXPECT_EQ(commit(tree_.dir / "other.sfc"), 0);
  EXPECT_EQ(error(), "The selected ROM does not match this mod catalog target.");
  EXPECT_FALSE(ctx().identity_ready);
  // Neither opening nor a refused commit has written the state file.
  EXPECT_FALSE(fs::exists(tree_.root / "state.toml"));
  EXPECT_EQ(modcore_commit(nullptr, image_.c_str()), 0);
}

TEST_F(RmodCommit, APlanWithAnIssueIsNotCommitted) {
  // The plugin is not linked into this executable: its only issue.
  RmodContext* bare = modcore_create();
  // This context looks at the same tree as the fixture's, but p.look was registered on c_ alone.
  ASSERT_EQ(modcore_open(bare, tree_.root.c_str(), kGame.c_str(), rom_.c_str()), 1);
  ASSERT_EQ(modcore_issue_count(bare), 1u);
  RmodIssueInfo issue;
  ASSERT_EQ(modcore_issue_get(bare, 0, &issue), 1);
  EXPECT_STREQ(issue.subject, "plugin:p.look");
  EXPECT_EQ(modcore_commit(bare, image_.c_str()), 0);
  EXPECT_STREQ(modcore_last_error(bare), "Resolve the highlighted mod conflicts before Play.");
  EXPECT_FALSE(reinterpret_cast<ModCoreContext*>(bare)->identity_ready);
  EXPECT_FALSE(fs::exists(tree_.root / "state.toml"));
  modcore_destroy(bare);
}

TEST_F(RmodCommit, TheIdentityCoversExactlyWhatIsActive) {
  open();
  // Planted so that the empty error checked below proves that a successful commit clears an older
  // message.
  ctx().last_error = "older failure";
  const std::array<uint8_t, 32> id = committed();
  // beta has no enabled feature and adds nothing, not even its id; the
  // disabled "extra" feature and its option are left out too.
  const std::vector<uint8_t> want = sha256_of(expected_stream("2", kTiles, field("unselected")));
  EXPECT_EQ(std::vector<uint8_t>(id.begin(), id.end()), want);
  EXPECT_TRUE(ctx().identity_ready);
  EXPECT_EQ(error(), "");
  ASSERT_EQ(ctx().active_plan.activations.size(), 1u);
  EXPECT_EQ(ctx().active_plan.activations[0].plugin_id, "p.look");
  EXPECT_EQ(ctx().active_plan.activations[0].option_values.at("speed"), "2");
  EXPECT_TRUE(ctx().active_plan.ok);
  EXPECT_NE(read_file(tree_.root / "state.toml").find("[[feature]]"), std::string::npos);

  // Committed, it can be activated.
  EXPECT_EQ(modcore_activate(c_), 1);
}

TEST_F(RmodCommit, WhatChangesTheIdentityAndWhatDoesNot) {
  open();
  const std::array<uint8_t, 32> first = committed();
  EXPECT_EQ(committed(), first) << "same selection over unchanged files";

  // The context is not reopened: the commit has to read the package's files again to notice the
  // new byte.
  write_file(tree_.version_dir("alpha", "1.0") / "data/tiles.bin", std::string("\x01\x02\x03\xfe", 4));
  const std::array<uint8_t, 32> byte = committed();
  EXPECT_NE(byte, first);

  // Changes pile up from here on, so each result is compared with the step before it and not with
  // the first identity.
  ASSERT_EQ(modcore_set_feature_option(c_, "alpha", "look", "speed", "3"), 1);
  const std::array<uint8_t, 32> option = committed();
  EXPECT_NE(option, byte);

  write_file(tree_.dir / "art/one.png", "picture");
  write_file(tree_.dir / "copy/two.png", "picture");
  set_resource("art", (tree_.dir / "art/one.png").string());
  const std::array<uint8_t, 32> art = committed();
  EXPECT_NE(art, option);
  const std::string art_record = field("file") + field(file_digest("picture"));
  EXPECT_EQ(std::vector<uint8_t>(art.begin(), art.end()),
            sha256_of(expected_stream("3", std::string("\x01\x02\x03\xfe", 4), art_record)));
  set_resource("art", (tree_.dir / "copy/two.png").string());
  EXPECT_EQ(committed(), art) << "a file is recorded by its digest alone";
  // Same path and same length, with one letter changed, so the difference can come only from the
  // content.
  write_file(tree_.dir / "copy/two.png", "picturE");
  EXPECT_NE(committed(), art);

  // A folder resource, empty and then with one file in it.
  fs::create_directories(tree_.dir / "pack");
  set_resource("pack", (tree_.dir / "pack").string());
  // Taken with the folder already selected, so the next comparison isolates the added file: the
  // record goes from a count of 0 to a count of 1 with a path and digest.
  const std::array<uint8_t, 32> empty_pack = committed();
  write_file(tree_.dir / "pack/a.bin", "a");
  EXPECT_NE(committed(), empty_pack);
}

TEST_F(RmodCommit, ALinkedResourceIsRefusedAndTheEarlierCommitStays) {
  open();
  const std::array<uint8_t, 32> first = committed();
  write_file(tree_.dir / "real.png", "picture");
  fs::create_symlink(tree_.dir / "real.png", tree_.dir / "link.png");
  set_resource("art", (tree_.dir / "link.png").string());
  EXPECT_EQ(commit(image_), 0);
  EXPECT_EQ(error(), kContentRefused);
  EXPECT_TRUE(ctx().identity_ready);
  EXPECT_EQ(identity(), first);
  // The active plan still has the empty path of the first commit, while the resolved plan below
  // already has the link.
  EXPECT_EQ(ctx().active_plan.activations[0].resource_paths.at("art"), "");
  EXPECT_EQ(ctx().resolved_plan.activations[0].resource_paths.at("art"), (tree_.dir / "link.png").string())
      << "the resolution of the failed commit is kept";

  // The same file under its own path is accepted, so the refusal above was about the link and not
  // the content.
  set_resource("art", (tree_.dir / "real.png").string());
  EXPECT_NE(committed(), first);
}

TEST_F(RmodCommit, AFailedStateWriteLeavesTheIdentityUnchanged) {
  open();
  // A fresh context's identity stays zero and unready.
  fs::create_symlink(tree_.dir / "elsewhere", tree_.root / "state.toml.tmp");
  EXPECT_EQ(commit(image_), 0);
  EXPECT_EQ(error(), "Mod state paths cannot be links");
  EXPECT_FALSE(ctx().identity_ready);
  EXPECT_EQ(identity(), (std::array<uint8_t, 32>{}));
  EXPECT_TRUE(ctx().active_plan.activations.empty());

  // Removes the link itself, not what it points to, and so clears the way for the state write.
  fs::remove(tree_.root / "state.toml.tmp");
  const std::array<uint8_t, 32> first = committed();
  // This changes the selection at once, but the active plan keeps "2" until a commit succeeds.
  ASSERT_EQ(modcore_set_feature_option(c_, "alpha", "look", "speed", "5"), 1);
  fs::create_symlink(tree_.dir / "elsewhere", tree_.root / "state.toml.tmp");
  EXPECT_EQ(commit(image_), 0);
  EXPECT_EQ(error(), "Mod state paths cannot be links");
  EXPECT_TRUE(ctx().identity_ready);
  EXPECT_EQ(identity(), first);
  EXPECT_EQ(ctx().active_plan.activations[0].option_values.at("speed"), "2");
  // The new value has not reached the file either, so state on disk and active plan both stay at
  // the earlier commit.
  EXPECT_EQ(read_file(tree_.root / "state.toml").find("speed = \"5\""), std::string::npos);
}

TEST_F(RmodCommit, APluginCannotCommitWhileItIsBeingActivated) {
  // A context of its own is needed: c_ already has p.look bound to activate_look, and an id cannot
  // be registered again with another function.
  RmodContext* c = modcore_create();
  ASSERT_EQ(modcore_register_plugin(c, "p.look", nullptr, commits_while_active), 1);
  ASSERT_EQ(modcore_open(c, tree_.root.c_str(), kGame.c_str(), rom_.c_str()), 1);
  ASSERT_EQ(modcore_commit(c, image_.c_str()), 1) << modcore_last_error(c);
  // Set before activation, because the callback reads both globals while it runs.
  g_nested = c;
  g_nested_image = image_.string();
  EXPECT_EQ(modcore_activate(c), 1);
  EXPECT_EQ(g_nested_result, 0);
  // The outer activation succeeds, yet the message of the nested refusal remains, so a return of 1
  // here does not mean an empty error.
  EXPECT_STREQ(modcore_last_error(c), "a plan cannot be committed while a plugin is being activated");
  EXPECT_EQ(reinterpret_cast<ModCoreContext*>(c)->active_plan.activations.size(), 1u);
  modcore_destroy(c);
}

}  // namespace
