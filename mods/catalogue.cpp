#include "mods/catalogue.h"

#include <sys/stat.h>

#include <cstring>

#include "modcore/archive/private_dir.h"
#include "mods/contract/mod_provider.h"
#include "mods/leftovers.h"
#include "mods/mod_runtime.h"
#include "mods/resolve.h"
#include "mods/state_file.h"

namespace mods {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

ModPackageVersion builtin_package(const ModRuntimeState& s) {
  ModPackageVersion p;
  p.engine_owned = true;
  p.format_version = 1;
  p.id = kCoveragePackageId;
  p.version = "1.0.0";
  p.name = "Developer diagnostics";
  p.author = "quillon";
  p.description = "Local diagnostics shared by every SNES game.";
  p.targets.push_back(ModTarget{s.target_game_id, s.target_rom_sha256});
  ModFeature f;
  f.id = "capture";
  f.name = "Coverage Capture";
  f.group = "Developer";
  f.description =
      "Record interpreted code and AOT candidates to local files. Checkpoints are saved automatically during play "
      "and on exit.";
  p.features.push_back(f);
  return p;
}

bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

constexpr const char* kShippedRemoval = "This package came with the program; it cannot be removed here.";

bool plain_name(const char* s) {
  return s[0] && std::strcmp(s, ".") != 0 && std::strcmp(s, "..") != 0 && !std::strchr(s, '/');
}

}  // namespace

std::string record_fit_problem(const ModPackageVersion& v) {
  // The launcher's records carry ids in RECOMP_MOD_ID_SIZE bytes and
  // versions in 32, terminator included: a longer one would reach the
  // launcher cut and never name the package again.
  constexpr size_t kId = RECOMP_MOD_ID_SIZE - 1, kVersion = sizeof(RecompLauncherCModPackage::version) - 1;
  auto too_long = [](const char* what, const std::string& text, size_t most) {
    return what + std::string(" \"") + text + "\" is " + std::to_string(text.size()) +
           " characters long; this program takes at most " + std::to_string(most);
  };
  if (v.id.size() > kId) return too_long("package id", v.id, kId);
  if (v.version.size() > kVersion) return too_long("package version", v.version, kVersion);
  for (const ModFeature& f : v.features)
    if (f.id.size() > kId) return too_long("feature id", f.id, kId);
  for (const ModOption& o : v.options)
    if (o.id.size() > kId) return too_long("option id", o.id, kId);
  for (const ModResource& r : v.resources)
    if (r.id.size() > kId) return too_long("resource id", r.id, kId);
  return {};
}

namespace {

// One packages folder: every version whose manifest loads joins the
// catalogue (a version already there stays); any other is set aside with
// its reason. False only when the folder itself cannot be listed.
bool scan_packages_folder(ModRuntimeState& s, const fs::path& packages, bool shipped, std::string* error) {
  std::error_code ec;
  const fs::file_status st = fs::status(packages, ec);
  if (st.type() == fs::file_type::not_found) return true;  // nothing installed there yet
  if (!ec && st.type() != fs::file_type::directory) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return fail(error, "cannot scan mods directory: " + path_to_string(packages) + ": " + ec.message());
  auto set_aside = [&](const fs::path& folder, std::string reason) {
    // Nothing here can remove a shipped one: the user is told where it is from.
    if (shipped) reason += " (this package came with the program)";
    s.load_errors.push_back(PackageLoadError{folder, std::move(reason)});
  };
  std::error_code list_ec;
  for (const fs::path& package_dir : list_directory(packages, list_ec)) {
    if (!is_dir(package_dir)) continue;
    std::error_code version_ec;
    for (const fs::path& version_dir : list_directory(package_dir, version_ec)) {
      if (!is_dir(version_dir)) continue;
      const fs::path manifest = version_dir / "manifest.toml";
      std::error_code mec;
      if (fs::symlink_status(manifest, mec).type() == fs::file_type::not_found) continue;
      ModPackageVersion v;
      std::string text;
      if (!load_package_manifest(manifest, v, text)) {
        set_aside(version_dir, text);
        continue;
      }
      if (package_dir.filename().native() != v.id || version_dir.filename().native() != v.version) {
        set_aside(version_dir, "package directory does not match manifest: " + path_to_string(manifest));
        continue;
      }
      if (v.id == kCoveragePackageId) {
        set_aside(version_dir, "Coverage Capture is an engine-owned mod; it cannot be replaced by a package.");
        continue;
      }
      if (std::string why = record_fit_problem(v); !why.empty()) {
        set_aside(version_dir, why);
        continue;
      }
      v.root = version_dir;
      s.packages[v.id].emplace(v.version, std::move(v));
    }
    if (version_ec) set_aside(package_dir, "cannot scan mods directory: " + version_ec.message());
  }
  if (list_ec) return fail(error, "cannot scan mods directory: " + list_ec.message());
  return true;
}

}  // namespace

// Nothing is made on the way: a start that changes nothing writes nothing,
// and the installers make the packages folder they need.
bool scan_package_catalogue(ModRuntimeState& s, std::string* error) {
  s.packages.clear();
  s.load_errors.clear();
  // The user's own copy of a version wins over the one shipped with the
  // program.
  if (!scan_packages_folder(s, s.root / "packages", false, error)) return false;
  if (!s.shipped_root.empty() && !scan_packages_folder(s, s.shipped_root / "packages", true, error)) return false;
  s.packages[kCoveragePackageId]["1.0.0"] = builtin_package(s);
  return true;
}

bool mod_runtime_initialize(const fs::path& root, const std::string& game_id, const std::string& rom_sha256,
                            std::string* error, const fs::path& shipped_root) {
  reset_mod_runtime_state();
  ModRuntimeState& s = mod_runtime_state();
  s.root = root;
  if (shipped_root != root) s.shipped_root = shipped_root;
  s.target_game_id = game_id;
  s.target_rom_sha256 = rom_sha256;
  std::string text;
  bool ok = true;
  if (game_id.empty() || !is_sha256_hex(rom_sha256)) {
    text = "invalid SNES mod target identity";
    ok = false;
  }
  // Only the user's root: the shipped one is never written.
  if (ok) s.start_notes = clear_leftovers(root);
  ok = ok && scan_package_catalogue(s, &text) && read_mod_state(s, &text);
  if (!ok) {
    s.last_error = text;
    return fail(error, text);
  }
  refresh_resolution(s);
  register_package_variants(s);
  s.initialized = true;
  s.last_error.clear();
  return true;
}

namespace {

// A version listed from the user's packages folder whose folder is gone.
bool removed_meanwhile(const ModRuntimeState& s, const std::string& package_id, const std::string& version) {
  const auto versions = s.packages.find(package_id);
  if (versions == s.packages.end()) return false;
  const auto listed = versions->second.find(version);
  if (listed == versions->second.end() || listed->second.engine_owned || shipped_version(s, listed->second))
    return false;
  std::error_code ec;
  return fs::symlink_status(listed->second.root, ec).type() == fs::file_type::not_found;
}

}  // namespace

bool reread_if_removed(ModRuntimeState& s, std::string package_id, std::string version) {
  if (!removed_meanwhile(s, package_id, version)) return false;
  std::string text;
  if (scan_package_catalogue(s, &text)) refresh_resolution(s);
  s.last_error = package_id + " " + version + " is no longer installed.";
  return true;
}

int32_t provider_remove(void*, const char* package_id, const char* version) {
  return guarded("provider_remove", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    if (!package_id || !version) return 0;
    if (!plain_name(package_id) || !plain_name(version)) {
      s.last_error = "Cannot remove package version.";
      return 0;
    }
    if (reread_if_removed(s, package_id, version)) return 0;
    if (const ModPackageVersion* active = active_version(s, package_id)) {
      if (active->engine_owned) return 0;
      const auto& versions = s.packages.at(package_id);
      const auto listed = versions.find(version);
      if (listed != versions.end() && shipped_version(s, listed->second)) {
        s.last_error = kShippedRemoval;
        return 0;
      }
      if (active->version == version) {
        for (const ModFeature& f : active->features)
          if (feature_enabled(s, *active, f)) {
            s.last_error = "Disable this package's features before removing it.";
            return 0;
          }
      }
    }
    const fs::path packages = s.root / "packages";
    const fs::path package_dir = packages / package_id;
    const fs::path target = package_dir / version;
    std::error_code ec;
    // Never delete through a link on the way to the version folder.
    const bool linked = fs::is_symlink(packages, ec) || fs::is_symlink(package_dir, ec);
    const fs::file_status st = fs::symlink_status(target, ec);
    if (linked || ec || st.type() == fs::file_type::not_found) {
      if (!s.shipped_root.empty() && fs::exists(s.shipped_root / "packages" / package_id / version, ec))
        s.last_error = kShippedRemoval;
      else
        s.last_error = "Cannot remove package version.";
      return 0;
    }
    const std::string named = std::string(package_id) + " " + version;
    // A folder whose entries cannot all be deleted stays whole and listed.
    if (std::string why = first_undeletable(target); !why.empty()) {
      s.last_error = "Cannot remove " + named + ": " + why + ". Nothing was removed.";
      return 0;
    }
    std::string why;
    const Removal removal = remove_version_folder(s.root, target, package_id, version, why);
    if (removal == Removal::not_moved) {
      s.last_error = "Cannot remove " + named + ": " + why + ". Nothing was removed.";
      return 0;
    }
    std::string text;
    const bool scanned = scan_package_catalogue(s, &text);
    if (scanned) refresh_resolution(s);
    if (removal == Removal::left_over) {
      // Out of packages/ already; the next start deletes the rest.
      s.last_error = named + " is no longer installed, but " + why +
                     "; the next start tries again to delete what is left.";
      return 0;
    }
    if (!scanned) {
      s.last_error = text;
      return 0;
    }
    s.last_error.clear();
    return 1;
  });
}

}  // namespace mods

extern "C" int32_t snes_mod_runtime_initialize_c(const char* mods_root, const char* game_id, const char* rom_sha256) {
  return mods::guarded("snes_mod_runtime_initialize_c", 0, [&] {
    return mods::mod_runtime_initialize(mods_root ? mods_root : "mods", game_id ? game_id : "",
                                        rom_sha256 ? rom_sha256 : "", nullptr)
               ? 1
               : 0;
  });
}

extern "C" int32_t snes_mod_runtime_initialize_shipped_c(const char* mods_root, const char* shipped_root,
                                                         const char* game_id, const char* rom_sha256) {
  return mods::guarded("snes_mod_runtime_initialize_shipped_c", 0, [&] {
    return mods::mod_runtime_initialize(mods_root ? mods_root : "mods", game_id ? game_id : "",
                                        rom_sha256 ? rom_sha256 : "", nullptr, shipped_root ? shipped_root : "")
               ? 1
               : 0;
  });
}
