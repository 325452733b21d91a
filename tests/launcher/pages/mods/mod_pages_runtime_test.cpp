// The features page over this title's composed provider: the built-in
// "High-resolution Mode 7" entry after the mod runtime's features (the
// runtime initialised over a mods tree of the tests), as the host sees it.
#include <gtest/gtest.h>

#include "host/config/host_config.h"
#include "host/launcher/builtin_catalog.h"
#include "launcher/pages/mods/mod_features_page.h"
#include "launcher/pages/mods/mod_option_rows.h"
#include "mods/mod_runtime.h"
#include "runtime/exec/modhooks/modhooks.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"
#include "tests/mods/mods_tree.h"

namespace {

class ComposedFeatures : public testing::Test {
 protected:
  void SetUp() override {
    config_defaults(&g_host_settings);
    g_host_settings.mode7_enabled = false;
    g_settings_changed = false;
    tree_.package("pkg", "1.0.0", mods_tree::feature("f"));
    ASSERT_EQ(snes_mod_runtime_initialize_c(tree_.root.c_str(), mods_tree::kGame.c_str(), mods_tree::kSha.c_str()),
              1)
        << snes_mod_runtime_last_error();
    provider_ = hd_mode7_wrap_provider(mods_provider_compose(nullptr, snes_mod_runtime_provider()));
    ASSERT_NE(provider_, nullptr);
    model_.m->mod_provider = provider_;
    hd_ = provider_->feature_count(provider_->context) - 1;  // after the runtime's features
  }
  std::function<void()> body() {
    return [this] { draw_mod_features(model_.m, &parts_theme()); };
  }
  mods_tree::Tree tree_;
  const RecompLauncherCModProvider* provider_ = nullptr;
  PartsModel model_;
  PartsPage page_;
  int hd_ = 0;
};

TEST_F(ComposedFeatures, TheHdEntryIsListedUnderPresentationAndSwitchesTheHost) {
  model_.m->mods_selected_feature = hd_;
  page_.frames(2, body());
  EXPECT_TRUE(page_.drew("Presentation"));
  EXPECT_TRUE(page_.drew("High-resolution Mode 7"));
  EXPECT_TRUE(page_.drew("HD detail"));
  EXPECT_TRUE(page_.drew("Edge smoothing"));
  // The entry's box: the list's last "##enabled" (the runtime's feature
  // sorts before "Presentation" as it has no group).
  ImRect box;
  ASSERT_TRUE(page_.rect("##enabled", &box));
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(box.GetCenter().x, box.GetCenter().y);
  page_.frame(body());
  io.AddMouseButtonEvent(0, true);
  page_.frame(body());
  io.AddMouseButtonEvent(0, false);
  page_.frames(2, body());
  EXPECT_TRUE(g_host_settings.mode7_enabled);
  EXPECT_TRUE(g_settings_changed);
}

TEST_F(ComposedFeatures, TheHdOptionsStoreTheirValues) {
  RecompLauncherCModFeature f{};
  ASSERT_EQ(provider_->feature_get(provider_->context, hd_, &f), 1);
  ASSERT_EQ(f.option_count, 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    RecompLauncherCModOption o{};
    ASSERT_EQ(provider_->feature_option_get(provider_->context, f.package_id, f.feature_id, (int32_t)i, &o), 1);
    const std::string label = o.label;
    const char* value = label == "HD detail" ? "16" : "3";
    ASSERT_EQ(provider_->feature_set_option(provider_->context, f.package_id, f.feature_id, o.id, value), 1) << label;
  }
  EXPECT_EQ(g_host_settings.mode7_scale, 16);
  EXPECT_EQ(g_host_settings.mode7_supersample, 3);
}

}  // namespace
