// The installed packages: each package's name and version.
#include "launcher/pages/mod_packages_page.h"

#include <cstring>
#include <string>

#include "imgui.h"
#include "mods/option_overrides.h"

void draw_mod_packages(LauncherModel* m, const LauncherTheme*) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  // A provider that lacks either callback gets an empty page.
  if (!p || !p->package_count || !p->package_get) return;
  const int32_t n = p->package_count(p->context);
  for (int32_t i = 0; i < n; ++i) {
    RecompLauncherCModPackage pkg{};
    // A package that cannot be fetched is skipped and the rest are still listed; the row id stays
    // the provider's index.
    if (!p->package_get(p->context, i, &pkg)) continue;
    ImGui::PushID(i);
    ImGui::Text("%s %s", text_or_empty(pkg.name), text_or_empty(pkg.version));
    ImGui::PopID();
  }
}
