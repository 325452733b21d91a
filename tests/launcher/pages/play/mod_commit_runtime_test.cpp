// The commit job over this title's own providers: the composed table of the
// built-in entries and the mod runtime offers no background work, so Play
// commits on the calling thread; and the runtime's refusal of an image that
// is not its catalogue's target reaches the status line.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "host/config/host_config.h"
#include "host/launcher/builtin_catalog.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "mods/mod_runtime.h"
#include "runtime/exec/modhooks/modhooks.h"
#include "tests/launcher/launcher_media_test_util.h"
#include "tests/mods/mods_tree.h"

namespace {

WidescreenState g_wide{};

WidescreenInterface widescreen() {
  WidescreenInterface w{};
  w.package_id = "snes-widescreen";
  w.feature_id = "widescreen";
  w.read_state = [](void*, WidescreenState* s) { *s = g_wide; };
  w.write_state = [](void*, const WidescreenState* s) -> int32_t {
    g_wide = *s;
    return 1;
  };
  return w;
}

class TitleProviders : public ::testing::Test {
 protected:
  void SetUp() override {
    config_defaults(&g_host_settings);
    tree_.package("pkg", "1.0.0", mods_tree::feature("f"));
    ASSERT_EQ(snes_mod_runtime_initialize_c(tree_.root.c_str(), mods_tree::kGame.c_str(), mods_tree::kSha.c_str()),
              1)
        << snes_mod_runtime_last_error();
    ASSERT_NE(snes_mod_runtime_provider(), nullptr);
    launcher_publish_jobs(&job_, nullptr);
  }
  void TearDown() override { launcher_publish_jobs(nullptr, nullptr); }
  mods_tree::Tree tree_;
  LauncherModCommitJob job_;
};

TEST_F(TitleProviders, TheComposedProviderCommitsOnTheCallingThread) {
  const WidescreenInterface w = widescreen();
  const RecompLauncherCModProvider* p =
      hd_mode7_wrap_provider(mods_provider_compose(widescreen_entry_build(&w), snes_mod_runtime_provider()));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->flags[0] | p->flags[1], 0u);
  for (void* slot : p->further) EXPECT_EQ(slot, nullptr);
  EXPECT_NE(p->commit, nullptr);

  auto m = new_model();
  m->mod_provider = p;
  m->game_image_chosen = 1;
  EXPECT_TRUE(launcher_start_play(m.get()));
  EXPECT_EQ(m->action, 1) << m->status_line;
  EXPECT_FALSE(job_.running);
  EXPECT_FALSE(job_.thread.joinable()) << "no worker";
  EXPECT_EQ(job_.prepare_if_changed(p, false, "game.sfc"), 0) << "nothing to prepare ahead";
}

// While no feature is in use the image's own check decides; with one in
// use, another image is refused.
TEST_F(TitleProviders, AnImageOfAnotherDigestIsRefusedWhileModsAreInUse) {
  const RecompLauncherCModProvider* p = snes_mod_runtime_provider();
  EXPECT_NE(job_.commit_for_play(p, false, TINY_LOROM_PATH), 3) << job_.failure_text();
  ASSERT_EQ(p->feature_enable(p->context, "pkg", "f", 1), 1);
  EXPECT_EQ(job_.commit_for_play(p, false, TINY_LOROM_PATH), 3);
  EXPECT_STREQ(job_.failure_text(), "The selected ROM does not match this mod catalog target.");

  auto m = new_model();
  m->mod_provider = p;
  m->game_image_chosen = 1;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, TINY_LOROM_PATH);
  EXPECT_FALSE(launcher_start_play(m.get()));
  EXPECT_STREQ(m->status_line, "The selected ROM does not match this mod catalog target.");
  EXPECT_EQ(m->current_view, LAUNCHER_VIEW_MODS);
  EXPECT_EQ(m->action, 0) << "no launch";
}

}  // namespace
