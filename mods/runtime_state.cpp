/*
 * Holds the mod runtime's single state record and works out from it which package version is in
 * force. The package lists and feature references go through active_version, so a stored selection
 * that is still installed wins in all of them. They return pointers into the record's maps, which
 * end when those entries are erased or the record is reset. Exceptions caught at the C entry
 * points reach report_mod_failure, which leaves its text in the same record.
 */
#include "mods/runtime_state.h"

#include <cstring>

#include "runtime/exec/coverage/coverage.h"

namespace mods {

namespace {

ModRuntimeState& state_slot() {
  static ModRuntimeState state;
  return state;
}

}  // namespace

ModRuntimeState& mod_runtime_state() { return state_slot(); }

// Assigns into the same object, so a reference to the record stays valid while pointers to its
// packages do not. The known images live apart and survive.
void reset_mod_runtime_state() { state_slot() = ModRuntimeState{}; }

KnownRoms& known_roms() {
  static KnownRoms roms;
  return roms;
}

void report_mod_failure(const char* name, std::string_view message) {
  // The copy gives fprintf a terminated string, which a string_view does not promise.
  const std::string text(message);
  std::fprintf(stderr, "mods: %s failed: %s\n", name, text.c_str());
  mod_runtime_state().last_error = "Mods are unavailable: " + text;
}

bool copy_text_field(char* out, size_t capacity, std::string_view text, bool exact) {
  if (!out || capacity == 0) return false;
  // The terminator takes one byte: with capacity 4, "abcdef" is refused when exact and otherwise
  // becomes "abc".
  if (text.size() + 1 > capacity) {
    if (exact) return false;
    text = text.substr(0, capacity - 1);
  }
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

const ModPackageVersion* active_version(const ModRuntimeState& state, std::string_view package_id) {
  const auto pkg = state.packages.find(std::string(package_id));
  if (pkg == state.packages.end() || pkg->second.empty()) return nullptr;
  const auto pref = state.preferences.find(pkg->first);
  if (pref != state.preferences.end() && !pref->second.selected_version.empty()) {
    // A selected version that is not installed is passed over without clearing the preference, so
    // it counts again once that version is back.
    const auto chosen = pkg->second.find(pref->second.selected_version);
    if (chosen != pkg->second.end()) return &chosen->second;
  }
  return &pkg->second.rbegin()->second;  // the greatest version by byte order
}

std::vector<const ModPackageVersion*> active_versions(const ModRuntimeState& state) {
  std::vector<const ModPackageVersion*> out;
  for (const auto& [id, versions] : state.packages)
    if (const ModPackageVersion* v = active_version(state, id)) out.push_back(v);
  return out;
}

std::vector<std::pair<const ModPackageVersion*, size_t>> active_features(const ModRuntimeState& state) {
  std::vector<std::pair<const ModPackageVersion*, size_t>> out;
  for (const ModPackageVersion* v : active_versions(state))
    for (size_t i = 0; i < v->features.size(); i++) out.emplace_back(v, i);
  return out;
}

std::vector<const ModPackageVersion*> visible_packages(const ModRuntimeState& state) {
  const bool show_engine = coverage_mod_exposed() || coverage_capture_active();
  std::vector<const ModPackageVersion*> out;
  for (const ModPackageVersion* v : active_versions(state))
    if (!v->engine_owned || show_engine) out.push_back(v);
  return out;
}

// Two steps up from the version's folder must be the shipped packages folder: with shipped_root
// /opt/g, the root /opt/g/packages/a/1.0 qualifies. The paths are compared by their text, without
// asking the file system.
bool shipped_version(const ModRuntimeState& state, const ModPackageVersion& version) {
  return !version.engine_owned && !state.shipped_root.empty() && !version.root.empty() &&
         version.root.parent_path().parent_path() == state.shipped_root / "packages";
}

std::optional<std::pair<const ModPackageVersion*, const ModFeature*>> find_feature_ref(const ModRuntimeState& state,
                                                                                        std::string_view reference) {
  // The first slash splits, so "a/b/c" asks package "a" for feature "b/c".
  const size_t slash = reference.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const ModPackageVersion* v = active_version(state, reference.substr(0, slash));
  if (!v) return std::nullopt;
  const ModFeature* f = find_feature(*v, reference.substr(slash + 1));
  if (!f) return std::nullopt;
  return std::make_pair(v, f);
}

std::vector<std::filesystem::path> list_directory(const std::filesystem::path& dir, std::error_code& ec) {
  std::vector<std::filesystem::path> out;
  std::filesystem::directory_iterator it(dir, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) out.push_back(it->path());
  return out;
}

PackagePreference& package_preference(ModRuntimeState& state, const ModPackageVersion& version) {
  PackagePreference& pref = state.preferences[version.id];
  // This look-up can settle the version in force: reached through 1.0 with nothing chosen, it
  // selects 1.0 even when 2.0 is installed.
  if (pref.selected_version.empty()) pref.selected_version = version.version;
  return pref;
}

FeaturePreference& feature_preference(ModRuntimeState& state, const ModPackageVersion& version,
                                      std::string_view feature_id) {
  return package_preference(state, version).features[std::string(feature_id)];
}

}  // namespace mods
