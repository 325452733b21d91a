// Mod presets: named sets of settings the mod provider applies.
#include <cstring>

#include "launcher/model/saves.h"
#include "mods/contract/mod_provider.h"

namespace {

// Reads and applies the mod provider's presets through its callbacks. The four callbacks are
// needed as a set, so a provider lacking one counts as none. Applying finds the id through the
// same count and get calls that serve a list, lets the provider write into the settings, and then
// clears the status line or puts the reason there.
const RecompLauncherCModProvider* preset_provider(const LauncherModel* m) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p || !p->preset_count || !p->preset_get || !p->preset_apply || !p->preset_last_error) return nullptr;
  return p;
}

// The last byte of each text is forced to 0, so that comparing or showing it stops inside its
// array.
void terminate(RecompLauncherCModPreset* out) {
  out->id[sizeof out->id - 1] = 0;
  out->label[sizeof out->label - 1] = 0;
  out->description[sizeof out->description - 1] = 0;
}

}  // namespace

extern "C" {

int launcher_preset_count(const LauncherModel* model) {
  const RecompLauncherCModProvider* p = preset_provider(model);
  int32_t n = p ? p->preset_count(p->context) : 0;
  // A count out of range means no presets, not a shortened list: 65 gives 0.
  return n >= 1 && n <= 64 ? n : 0;
}

bool launcher_get_preset(const LauncherModel* model, int index, RecompLauncherCModPreset* out) {
  if (!out) return false;
  std::memset(out, 0, sizeof *out);
  // The count is 0 without a provider, so an index that passes here proves the pointer below isn't
  // null.
  if (index < 0 || index >= launcher_preset_count(model)) return false;
  const RecompLauncherCModProvider* p = preset_provider(model);
  bool ok = p->preset_get(p->context, index, out) != 0;
  terminate(out);
  return ok;
}

bool launcher_apply_preset(LauncherModel* model, const char* id) {
  if (!model || !id) return false;
  const RecompLauncherCModProvider* p = preset_provider(model);
  bool applied = false;
  RecompLauncherCModPreset preset;
  for (int i = 0, n = launcher_preset_count(model); i < n && !applied; ++i)
    if (launcher_get_preset(model, i, &preset) && std::strcmp(preset.id, id) == 0)
      applied = p->preset_apply(p->context, id, &model->settings) != 0;
  if (applied) {
    model->status_line[0] = 0;
    return true;
  }
  const char* error = p ? p->preset_last_error(p->context) : nullptr;
  launcher_copy_text(model->status_line, sizeof model->status_line,
                     error && error[0] ? error : "Unable to apply preset");
  return false;
}

}  // extern "C"
