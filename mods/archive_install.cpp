// Installing ".snesmod" archives: from a file the user picked, and from the
// bytes of a package a netplay host sent with its digest.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "modcore/archive/digest.h"
#include "modcore/archive/private_dir.h"
#include "modcore/archive/zip_archive.h"
#include "mods/archives.h"
#include "mods/catalogue.h"
#include "mods/leftovers.h"
#include "mods/mod_runtime.h"
#include "mods/resolve.h"
#include "mods/resources.h"

namespace mods {

namespace fs = std::filesystem;

namespace {

uint64_t (*g_clock)(void) = modcore::system_clock_ns;

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// One directory name: a NUL byte or more than 255 bytes could never name
// the folder the manifest promises.
bool usable_folder_name(const std::string& version) {
  return !version.empty() && version != "." && version != ".." && version.size() <= 255 &&
         version.find('/') == std::string::npos && version.find('\0') == std::string::npos;
}

}  // namespace

void set_install_clock_for_test(uint64_t (*clock)(void)) { g_clock = clock ? clock : modcore::system_clock_ns; }

bool install_package_archive(const fs::path& root, const fs::path& archive, std::string* id_out,
                             std::string* version_out, std::string* error, bool replace, std::string* read_id) {
  if (archive.extension() != ".snesmod") return fail(error, "SNES mod archives must use the .snesmod extension");
  std::vector<uint8_t> bytes;
  if (!read_file_bytes(archive, bytes, error)) return false;
  std::vector<modcore::ZipEntry> entries;
  if (!modcore::zip_read_entries(bytes, entries, error)) return false;
  bool has_manifest = false;
  for (const modcore::ZipEntry& e : entries) has_manifest |= !e.is_directory && e.name == "manifest.toml";
  if (!has_manifest) return fail(error, "archive has no root manifest.toml");

  std::error_code ec;
  fs::create_directories(root, ec);
  fs::path staging;
  if (!modcore::create_staging_dir(root, g_clock(), staging))
    return fail(error, "cannot create a private staging directory");
  const FolderLock staging_lock(staging);  // a start elsewhere leaves it alone
  auto abandon = [&](std::string text) {
    modcore::remove_private_dir(root, staging);
    return fail(error, std::move(text));
  };
  std::string text;
  if (!modcore::zip_extract_archive(bytes, entries, staging, &text)) return abandon(text);
  ModPackageVersion v;
  if (!load_package_manifest(staging / "manifest.toml", v, text)) return abandon(text);
  if (read_id) *read_id = v.id + " " + v.version;
  if (!usable_folder_name(v.version)) return abandon("package version cannot name a folder: \"" + v.version + "\"");
  if (v.id == kCoveragePackageId)
    return abandon("Coverage Capture is an engine-owned mod; it cannot be replaced by a package.");
  if (std::string why = record_fit_problem(v); !why.empty()) return abandon(why);

  // Nothing is deleted or moved through a link on the way to the target.
  const fs::path packages = root / "packages";
  if (modcore::is_link(packages)) return abandon("package destination escapes the catalog");
  fs::create_directory(packages, ec);
  fs::path target;
  if (!modcore::package_destination(root, v.id, v.version, target))
    return abandon("package destination escapes the catalog");
  const fs::file_status existing = fs::symlink_status(target, ec);
  // A folder without a manifest is no package (the scan lists nothing
  // there): it never blocks the install.
  const bool listed = fs::symlink_status(target / "manifest.toml", ec).type() != fs::file_type::not_found;
  if (existing.type() == fs::file_type::directory && !listed) {
    std::string why;
    if (remove_version_folder(root, target, v.id, v.version, why) == Removal::not_moved)
      return abandon("cannot clear the unlisted folder " + path_to_string(target) + ": " + why);
  } else if (existing.type() != fs::file_type::not_found) {
    if (!replace) return abandon(v.id + " " + v.version + " is already installed");
    if (!modcore::remove_tree_no_follow(target, ec))
      return abandon("cannot replace the installed package: " + ec.message());
  }
  if (!modcore::publish_staging_dir(staging, target, ec))
    return abandon("cannot publish installed package: " + ec.message());
  if (id_out) *id_out = v.id;
  if (version_out) *version_out = v.version;
  return true;
}

int32_t provider_install(void*, const char* archive_path) {
  return guarded("provider_install", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    if (!archive_path || !s.initialized) return 0;
    std::string id, version, text, read_id;
    if (!install_package_archive(s.root, archive_path, &id, &version, &text, false, &read_id)) {
      // The page and the session log name the archive, and the package once
      // its manifest was read.
      const std::string file = path_to_string(fs::path(archive_path).filename());
      s.last_error = "Cannot install " + file + (read_id.empty() ? "" : " (package " + read_id + ")") + ": " + text;
      std::printf("mods: cannot install %s%s: %s\n", archive_path,
                  read_id.empty() ? "" : (" (package " + read_id + ")").c_str(), text.c_str());
      std::fflush(stdout);
      return 0;
    }
    if (!scan_package_catalogue(s, &text)) {
      s.last_error = text;
      return 0;
    }
    s.preferences[id].selected_version = version;
    refresh_resolution(s);
    s.last_error.clear();
    return 1;
  });
}

}  // namespace mods

using namespace mods;

namespace {

void put_text(char* out, uint32_t capacity, const std::string& text) {
  if (out && capacity) std::snprintf(out, capacity, "%s", text.c_str());
}

// A fresh file only: an existing file or link at the name is never written
// through.
bool write_incoming(const fs::path& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = modcore::write_all(fd, data, size);
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

}  // namespace

extern "C" int32_t snes_mod_runtime_install_blob_c(const uint8_t* data, uint32_t size, const char* expected_sha256,
                                                   char* id_out, uint32_t id_capacity, char* version_out,
                                                   uint32_t version_capacity, char* error, uint32_t error_capacity) {
  return guarded("snes_mod_runtime_install_blob_c", 0, [&] {
    put_text(id_out, id_capacity, "");
    put_text(version_out, version_capacity, "");
    put_text(error, error_capacity, "");
    auto refuse = [&](const std::string& text) {
      put_text(error, error_capacity, text);
      return 0;
    };
    if (!data || size == 0) return refuse("nothing was received");
    if (!expected_sha256 || !expected_sha256[0]) return refuse("refusing to install without a digest to check against");
    ModRuntimeState& s = mod_runtime_state();
    if (!s.initialized) return refuse("mod runtime is not initialized");
    std::string expected = expected_sha256;
    for (char& c : expected)
      if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (modcore::sha256_hex(data, size) != expected)
      return refuse("the package that arrived is not the one the host sent (digest mismatch); nothing was installed");
    std::error_code ec;
    fs::create_directories(s.root, ec);
    const fs::path incoming = s.root / (".incoming-" + std::to_string(g_clock()) + ".snesmod");
    if (!write_incoming(incoming, data, size)) return refuse("cannot write the incoming package");
    const FolderLock incoming_lock(incoming);  // a start elsewhere leaves it alone
    std::string id, version, text;
    const bool installed = install_package_archive(s.root, incoming, &id, &version, &text, true);
    fs::remove(incoming, ec);
    if (!installed) return refuse(text.empty() ? "the package could not be installed" : text);
    text.clear();
    if (!scan_package_catalogue(s, &text))
      return refuse(text.empty() ? "installed, but the mod catalog could not be re-read" : text);
    s.preferences[id].selected_version = version;
    refresh_resolution(s);
    put_text(id_out, id_capacity, id);
    put_text(version_out, version_capacity, version);
    return 1;
  });
}
