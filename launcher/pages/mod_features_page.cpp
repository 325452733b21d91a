// The feature list: every visible feature in the launcher's order, with
// its check box and name.
#include "launcher/pages/mod_features_page.h"

#include <vector>

#include "imgui.h"
#include "launcher/pages/mod_helpers.h"
#include "launcher/pages/mod_resources.h"
#include "mods/option_overrides.h"

void draw_mod_features(LauncherModel* m, const LauncherTheme*) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  // Both callbacks are optional in the provider; without either one the page stays blank.
  if (!p || !p->feature_count || !p->feature_get) return;
  std::vector<RecompLauncherCModFeature> list;
  const int32_t n = p->feature_count(p->context);
  // Records are copied into a list first because sorting needs them all; one that cannot be
  // fetched is left out.
  for (int32_t i = 0; i < n; ++i) {
    RecompLauncherCModFeature f{};
    if (p->feature_get(p->context, i, &f) && mod_feature_visible(p, &f) &&
        mod_feature_matches_search(m->mods_search, &f))
      list.push_back(f);
  }
  mod_sort_features(list);
  for (const RecompLauncherCModFeature& f : list) {
    // Each row uses the label "##enabled", so the package and feature ids together keep the check
    // boxes apart.
    ImGui::PushID(f.package_id);
    ImGui::PushID(f.feature_id);
    bool on = f.enabled != 0;
    if (ImGui::Checkbox("##enabled", &on)) mod_feature_toggle(m, &f, on);
    ImGui::SameLine();
    ImGui::TextUnformatted(text_or_empty(f.feature_name));
    ImGui::PopID();
    ImGui::PopID();
  }
}
