/*
 * Builds the notice list afresh from the runtime state on each call and serves it to the launcher
 * as a count and a get by index. Start notes come first, then a line for each chosen, enabled
 * feature that the package's active version lacks. Turning such a feature off drops its line from
 * the next list, so an index holds only while the state stays the same.
 */
#include "mods/notices.h"

#include <cstring>

namespace mods {

std::vector<ModNotice> mod_notices(const ModRuntimeState& s) {
  std::vector<ModNotice> out;
  for (const std::string& line : s.start_notes) out.push_back(ModNotice{line, {}, {}});
  for (const auto& [package_id, pref] : s.preferences) {
    const ModPackageVersion* v = active_version(s, package_id);
    for (const auto& [feature_id, f] : pref.features) {
      // A package without an active version leaves v null, which counts as missing too.
      if (!f.chosen || !f.enabled || (v && find_feature(*v, feature_id))) continue;
      const std::string where = v ? "package \"" + package_id + "\" " + v->version + " has no such feature"
                                  : "package \"" + package_id + "\" is not installed";
      out.push_back(ModNotice{"enabled feature \"" + feature_id + "\" of package \"" + package_id +
                                  "\" is left out: " + where,
                              package_id, feature_id});
    }
  }
  return out;
}

bool turn_off_missing_feature(ModRuntimeState& s, const std::string& package_id, const std::string& feature_id) {
  const auto pref = s.preferences.find(package_id);
  if (pref == s.preferences.end()) return false;
  const auto f = pref->second.features.find(feature_id);
  if (f == pref->second.features.end()) return false;
  // The entry is kept as an explicit "off", not erased; the result is true even if it was off
  // already.
  f->second.enabled = false;
  f->second.chosen = true;
  return true;
}

int32_t provider_notice_count(void*) {
  return guarded("provider_notice_count", 0, [] { return (int32_t)mod_notices(mod_runtime_state()).size(); });
}

int32_t provider_notice_get(void*, int32_t index, RecompLauncherCModIssue* record) {
  return guarded("provider_notice_get", 0, [&] {
    const std::vector<ModNotice> notices = mod_notices(mod_runtime_state());
    if (!record || index < 0 || (size_t)index >= notices.size()) return 0;
    const ModNotice& n = notices[(size_t)index];
    // Filled locally and copied whole, so a refused index leaves the caller's record untouched.
    RecompLauncherCModIssue out{};
    out.severity = 1;
    copy_text_field(out.message, sizeof out.message, n.text, false);
    copy_text_field(out.other_package, sizeof out.other_package, n.package_id, false);
    copy_text_field(out.other_feature, sizeof out.other_feature, n.feature_id, false);
    std::memcpy(record, &out, sizeof out);
    return 1;
  });
}

}  // namespace mods
