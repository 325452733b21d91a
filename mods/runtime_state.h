// The mod runtime's one state record, the conventions of its C entry points
// and the look-ups that choose the version in force for a package.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mods/manifest.h"

struct KnownRomEntry;

namespace mods {

struct FeaturePreference {
  bool enabled = false;
  bool chosen = false;  // the user set `enabled`; otherwise it follows default_enabled
  std::map<std::string, std::string> values;          // option id -> value text
  std::map<std::string, std::string> resource_paths;  // resource id -> path text
};

struct PackagePreference {
  std::string selected_version;  // empty: none chosen
  std::map<std::string, FeaturePreference> features;
};

struct ModIssue {
  std::string package_id, feature_id, other_package_id, other_feature_id, resource_label, message;
};

struct PluginActivation {
  std::string plugin_id, package_id, feature_id;
  void (*activate)(void) = nullptr;
};

struct ModResolution {
  bool ok = false;
  std::vector<ModIssue> issues;
  std::vector<PluginActivation> plugins;
};

// A package folder the scan set aside, with why; the other packages load.
struct PackageLoadError {
  std::filesystem::path folder;
  std::string reason;
};

struct ModRuntimeState {
  // The user's mods root: state.toml, the user's own packages and the
  // installs' staging folders.
  std::filesystem::path root = "mods";
  // Packages shipped with the program in a folder this user cannot write:
  // read where they are, never written (empty: none).
  std::filesystem::path shipped_root;
  std::string target_game_id;
  std::string target_rom_sha256;
  // Both levels ordered byte-wise (std::string's order is unsigned bytes).
  std::map<std::string, std::map<std::string, ModPackageVersion>> packages;
  std::map<std::string, PackagePreference> preferences;
  std::map<std::string, PackagePreference> saved_preferences;
  bool temporary_active = false;
  std::set<std::string> network_local_options;
  std::map<std::string, std::string> shared_resource_paths;
  ModResolution resolution;
  ModResolution activation_plan;
  std::string last_error;
  bool initialized = false;
  std::string cosmetic_allowlist;
  std::map<std::string, std::string> digest_cache;
  std::map<std::string, bool> presentation_claims;
  std::vector<PackageLoadError> load_errors;
  // What the start did or could not do about the mods root's leftovers, one
  // line each.
  std::vector<std::string> start_notes;
  // The state file's text as last read or written; none while there is no
  // file. A commit that would write the same text writes nothing.
  std::optional<std::string> state_text;
  // The preferences (entry by entry) as this process last read or wrote
  // them: a write lays only the entries changed since over the file as it
  // is then, so a second window's choices are kept. None before the first
  // read or write: the preferences are then written as they are.
  std::optional<std::map<std::vector<std::string>, std::string>> state_base;
};

// Created on first use, destroyed at exit.
ModRuntimeState& mod_runtime_state();
// Replaces the record by a fresh one (initialise does, and tests).
void reset_mod_runtime_state();

// The host's known game images, kept for the wrong-image explanations.
struct KnownRoms {
  const KnownRomEntry* table = nullptr;
  int32_t count = 0;
  uint32_t generation = 0;  // one more at every hand-over
};
KnownRoms& known_roms();

// Prints "mods: <name> failed: <message>" and keeps the message as the
// runtime's last error.
void report_mod_failure(const char* name, std::string_view message);

// Runs `body` inside the entry points' catch-all: an exception is reported
// under `name` and `failure` is returned.
template <typename R, typename F>
R guarded(const char* name, R failure, F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    report_mod_failure(name, e.what());
  } catch (...) {
    report_mod_failure(name, "unknown exception");
  }
  return failure;
}
template <typename F>
void guarded_void(const char* name, F&& body) {
  guarded(name, 0, [&] {
    body();
    return 0;
  });
}

// Copies `text` with its terminator into `out`. An exact text (id, version,
// path) that does not fit is refused (false, `out` untouched); a shown text
// is cut to fit.
bool copy_text_field(char* out, size_t capacity, std::string_view text, bool exact);

const ModPackageVersion* active_version(const ModRuntimeState& state, std::string_view package_id);
std::vector<const ModPackageVersion*> active_versions(const ModRuntimeState& state);
std::vector<std::pair<const ModPackageVersion*, size_t>> active_features(const ModRuntimeState& state);
std::vector<const ModPackageVersion*> visible_packages(const ModRuntimeState& state);
// Whether the version came with the program (read where it is, never removed).
bool shipped_version(const ModRuntimeState& state, const ModPackageVersion& version);
// "package/feature": the feature of the package's active version.
std::optional<std::pair<const ModPackageVersion*, const ModFeature*>> find_feature_ref(const ModRuntimeState& state,
                                                                                        std::string_view reference);
// The entries of one folder as the file system lists them; stops at the
// first error, left in `ec`.
std::vector<std::filesystem::path> list_directory(const std::filesystem::path& dir, std::error_code& ec);

// The preference of a package looked up through one of its versions
// (created when missing; an empty selection takes that version), and the
// preference of one of its features (created when missing).
PackagePreference& package_preference(ModRuntimeState& state, const ModPackageVersion& version);
FeaturePreference& feature_preference(ModRuntimeState& state, const ModPackageVersion& version,
                                      std::string_view feature_id);

}  // namespace mods

namespace mods {

// The activation registry as resolution and the presentation check read it.
bool plugin_is_presentation(std::string_view plugin_id);
void (*plugin_activation(std::string_view plugin_id))(void);

}  // namespace mods
