#include "mods/state_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sstream>

#include "modcore/archive/digest.h"
#include "modcore/archive/manifest_lexer.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/regular_file.h"

namespace mods {

namespace fs = std::filesystem;

namespace {

enum class Section { none, shared, package, feature, values, resource };

constexpr uint64_t kMaxStateBytes = 16u << 20;

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Written through "state.toml.tmp", which stays behind when it cannot be
// renamed.
const AtomicFileOptions kStateWrite = {".tmp", 0644, ATOMIC_FILE_KEEP_UNPUBLISHED, nullptr};

// The reader's current place: section and the three current ids.
struct Cursor {
  Section section = Section::none;
  std::string shared_key, package, feature, resource;
};

void apply(ModRuntimeState& s, Cursor& c, std::string_view key, std::string_view value) {
  std::string text;
  const bool quoted = modcore::lexer::read_quoted(value, text);
  switch (c.section) {
    case Section::none: return;
    case Section::shared:
      if (!quoted) return;
      if (key == "id") c.shared_key = text;
      if (key == "path" && !c.shared_key.empty()) s.shared_resource_paths[c.shared_key] = text;
      return;
    case Section::package:
      if (key == "id") {
        if (!quoted && text.empty()) return;
        c.package = text;
        s.preferences[c.package];
      } else if (key == "version" && quoted && !c.package.empty()) {
        s.preferences[c.package].selected_version = text;
      }
      return;
    case Section::feature:
      if (key == "package_id") {
        if (!quoted && text.empty()) return;
        c.package = text;
        s.preferences[c.package];
      } else if (key == "id") {
        if (!quoted && text.empty()) return;
        c.feature = text;
        if (!c.package.empty()) s.preferences[c.package].features[c.feature];
      } else if (key == "enabled" && !c.package.empty() && !c.feature.empty()) {
        bool on = false;
        if (!modcore::lexer::read_boolean(value, on)) return;
        FeaturePreference& f = s.preferences[c.package].features[c.feature];
        f.enabled = on;
        f.chosen = true;
      }
      return;
    case Section::values:
      if (quoted && !c.package.empty() && !c.feature.empty())
        s.preferences[c.package].features[c.feature].values[std::string(key)] = text;
      return;
    case Section::resource:
      if (key == "package_id") {
        if (!quoted && text.empty()) return;
        c.package = text;
        s.preferences[c.package];
      } else if (key == "feature_id") {
        if (!quoted && text.empty()) return;
        c.feature = text;
        if (!c.package.empty()) s.preferences[c.package].features[c.feature];
      } else if (key == "id" && quoted) {
        c.resource = text;
        if (c.package.empty()) return;
        if (c.feature.empty()) {
          // Older files: the feature of the active version that declares it.
          const ModPackageVersion* v = active_version(s, c.package);
          if (!v) return;
          for (const ModFeature& f : v->features)
            if (find_resource(*v, f.id, text)) {
              c.feature = f.id;
              break;
            }
          if (c.feature.empty()) return;
        }
        s.preferences[c.package].features[c.feature].resource_paths[c.resource];
      } else if (key == "path" && quoted && !c.package.empty() && !c.feature.empty() && !c.resource.empty()) {
        s.preferences[c.package].features[c.feature].resource_paths[c.resource] = text;
      }
      return;
  }
}

std::string render(const ModRuntimeState& s, const std::map<std::string, PackagePreference>& prefs) {
  using modcore::toml_quote;
  std::string out = "format_version = 1\n";
  for (const auto& [key, path] : s.shared_resource_paths)
    out += "\n[[shared_resource]]\nid = " + toml_quote(key) + "\npath = " + toml_quote(path) + "\n";
  for (const auto& [id, pref] : prefs)
    out += "\n[[package]]\nid = " + toml_quote(id) + "\nversion = " + toml_quote(pref.selected_version) + "\n";
  for (const auto& [id, pref] : prefs) {
    for (const auto& [fid, f] : pref.features) {
      out += "\n[[feature]]\npackage_id = " + toml_quote(id) + "\nid = " + toml_quote(fid) +
             "\nenabled = " + (f.enabled ? "true" : "false") + "\n";
      if (!f.values.empty()) {
        out += "\n[feature.values]\n";
        for (const auto& [option, value] : f.values) out += option + " = " + toml_quote(value) + "\n";
      }
      for (const auto& [rid, path] : f.resource_paths) {
        if (path.empty()) continue;
        out += "\n[[resource]]\npackage_id = " + toml_quote(id) + "\nfeature_id = " + toml_quote(fid) +
               "\nid = " + toml_quote(rid) + "\npath = " + toml_quote(path) + "\n";
      }
    }
  }
  return out;
}

}  // namespace

bool read_mod_state(ModRuntimeState& s, std::string* error) {
  s.state_text.reset();
  const fs::path path = s.root / "state.toml";
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || st.type() == fs::file_type::not_found) return true;
  // Opened without blocking and read only when it is a regular file: a FIFO
  // of that name must not hold up the start.
  uint8_t* bytes = nullptr;
  uint64_t size = 0;
  const RegularFileStatus status = regular_file_read(path.c_str(), kMaxStateBytes, &bytes, &size);
  if (status != REGULAR_FILE_OK) {
    const int err = errno;
    return fail(error, "cannot read mod state " + path_to_string(path) + ": " + regular_file_status_text(status, err));
  }
  s.state_text.emplace(reinterpret_cast<const char*>(bytes), (size_t)size);
  std::free(bytes);
  std::istringstream in(*s.state_text);
  Cursor c;
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string_view line = modcore::lexer::trim(modcore::lexer::strip_comment(raw));
    if (line.empty()) continue;
    if (line == "[[shared_resource]]") {
      c.section = Section::shared;
      c.resource.clear();
      c.shared_key.clear();  // a block without its own id stores nothing
      continue;
    }
    if (line == "[[package]]" || line == "[[feature]]" || line == "[[resource]]") {
      c.section = line == "[[package]]" ? Section::package : line == "[[feature]]" ? Section::feature : Section::resource;
      c.package.clear();
      c.feature.clear();
      c.resource.clear();
      continue;
    }
    if (line == "[feature.values]") {
      c.section = Section::values;
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    apply(s, c, modcore::lexer::trim(line.substr(0, eq)), modcore::lexer::trim(line.substr(eq + 1)));
  }
  return true;
}

namespace {

// What the file records: the preferences, or during a temporary
// configuration the saved ones with the files picked meanwhile.
std::map<std::string, PackagePreference> snapshot_of(const ModRuntimeState& s) {
  if (!s.temporary_active) return s.preferences;
  std::map<std::string, PackagePreference> snapshot = s.saved_preferences;
  for (const auto& [id, pref] : s.preferences)
    for (const auto& [fid, f] : pref.features) snapshot[id].features[fid].resource_paths = f.resource_paths;
  return snapshot;
}

// Whether the preferences hold anything a later start would not work out
// by itself: a feature set by the user, an option value, a chosen file, or
// a version other than the one in force without a choice.
bool holds_a_choice(const ModRuntimeState& s, const std::map<std::string, PackagePreference>& prefs) {
  for (const auto& [key, path] : s.shared_resource_paths)
    if (!path.empty()) return true;
  for (const auto& [id, pref] : prefs) {
    if (!pref.selected_version.empty()) {
      const auto pkg = s.packages.find(id);
      if (pkg == s.packages.end() || pkg->second.empty() || pkg->second.rbegin()->first != pref.selected_version)
        return true;
    }
    for (const auto& [fid, f] : pref.features) {
      if (f.chosen || !f.values.empty()) return true;
      for (const auto& [rid, path] : f.resource_paths)
        if (!path.empty()) return true;
    }
  }
  return false;
}

}  // namespace

bool mod_state_unchanged(const ModRuntimeState& s) {
  const std::map<std::string, PackagePreference> prefs = snapshot_of(s);
  if (s.state_text) return *s.state_text == render(s, prefs);
  return !holds_a_choice(s, prefs);
}

bool write_mod_state(ModRuntimeState& s, std::string* error) {
  const std::map<std::string, PackagePreference> snapshot = snapshot_of(s);
  std::error_code ec;
  fs::create_directories(s.root, ec);
  const fs::path target = s.root / "state.toml";
  const std::string text = render(s, snapshot);
  AtomicFile* f = atomic_file_open_options(target.c_str(), text.size(), &kStateWrite);
  if (!f) return fail(error, "cannot write mod state");
  if (!atomic_file_append(f, text.data(), text.size())) {
    atomic_file_discard(f);
    return fail(error, "cannot finish writing mod state");
  }
  // Synced before it replaces the old file, so a power loss cannot publish
  // an empty state; the rename replaces the old file atomically, so a
  // failure leaves it in place.
  switch (atomic_file_commit_status(f)) {
    case ATOMIC_COMMIT_DONE: break;
    case ATOMIC_COMMIT_UNPUBLISHED: return fail(error, std::string("cannot publish mod state: ") + std::strerror(errno));
    default: return fail(error, "cannot finish writing mod state");
  }
  s.state_text = text;
  return true;
}

}  // namespace mods
