// Installing ".rmod" archives (see rmod_install.h).
#include "modcore/rmod/rmod_install.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "modcore/archive/private_dir.h"
#include "modcore/rmod/rmod_catalog.h"
#include "modcore/rmod/rmod_envelope.h"
#include "modcore/rmod/rmod_resolve.h"
#include "modcore/rmod/rmod_select.h"
#include "modcore/archive/zip_archive.h"
#include "runtime/file/regular_file.h"

namespace modcore::rmod {

namespace {

namespace fs = std::filesystem;

// Turns one archive on disk into an installed and selected package. The bytes are read and the
// entry list checked before anything is written; then the tree is unpacked into staging, its
// manifest names the destination, and publishing moves it there. Only after that are the catalogue
// rescanned, the version selected and the plan resolved. Failures up to the creation of staging
// just set the sticky message, while those between extraction and publishing also remove the
// staged tree.
uint64_t (*g_clock)(void) = modcore::system_clock_ns;

bool fail(ModCoreContext& c, std::string text) {
  c.last_error = std::move(text);
  return false;
}

// The whole file, refused above the archive limit before it is read; only
// a regular file (a FIFO would block the read forever).
bool read_archive(ModCoreContext& c, const std::string& path, std::vector<uint8_t>& bytes) {
  uint8_t* data = nullptr;
  uint64_t size = 0;
  const RegularFileStatus status = regular_file_read(path.c_str(), kMaxRmodArchiveBytes, &data, &size);
  if (status == REGULAR_FILE_TOO_LARGE) return fail(c, "archive is too large");
  if (status == REGULAR_FILE_SYSTEM_ERROR) return fail(c, "cannot open " + path);
  if (status != REGULAR_FILE_OK) {
    // Saved first, because building the message strings below may allocate and change errno.
    const int err = errno;
    return fail(c, (status == REGULAR_FILE_READ_FAILED ? "cannot read " : "cannot open ") + path + ": " +
                       regular_file_status_text(status, err));
  }
  bytes.assign(data, data + size);
  std::free(data);
  return true;
}

}  // namespace

void remove_staging_dir(const fs::path& mods_root, const fs::path& staging) {
  modcore::remove_private_dir(mods_root, staging);
}

void set_rmod_install_clock_for_test(uint64_t (*clock)(void)) { g_clock = clock ? clock : modcore::system_clock_ns; }

bool install_mod_archive(ModCoreContext& c, const char* archive_path) {
  if (!c.opened || !archive_path) return false;
  const std::string path = archive_path;
  // The comparison is case-sensitive, so "a.RMOD" is refused as well as "a.zip".
  if (fs::path(path).extension() != ".rmod") return fail(c, "Recomp mod archives must use the .rmod extension");
  std::vector<uint8_t> bytes;
  if (!read_archive(c, path, bytes)) return false;
  std::vector<ZipEntry> entries;
  if (!zip_read_central_directory(bytes, entries, &c.last_error)) return false;
  bool has_manifest = false;
  // Only a file at the archive root counts: "mod/manifest.toml" does not match, nor does a
  // directory entry of that name.
  for (const ZipEntry& e : entries) has_manifest |= !e.is_directory && e.name == "manifest.toml";
  if (!has_manifest) return fail(c, "archive has no root manifest.toml");

  const fs::path root = c.mods_root;
  fs::path staging;
  if (!create_staging_dir(root, g_clock(), staging)) return fail(c, "cannot create a private staging directory");
  // From here every failure takes the staged tree away before it reports.
  auto abandon = [&](std::string text) {
    remove_staging_dir(root, staging);
    return fail(c, std::move(text));
  };
  std::string text;
  if (!zip_extract_all(bytes, entries, staging, &text)) return abandon(text);
  // Frees the archive's memory, up to 256 MiB, once extraction no longer needs it.
  bytes = {};
  ModManifest m;
  if (!parse_mod_manifest(staging / "manifest.toml", m, &text)) return abandon(text);
  // Every destination check comes before anything is moved.
  fs::path destination;
  if (!package_destination(root, m.id, m.version, destination))
    return abandon("package destination escapes the catalog");
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link also counts as occupied. A
  // status error other than "not found" stops the install too.
  if (fs::symlink_status(destination, ec).type() != fs::file_type::not_found)
    return abandon(m.id + " " + m.version + " is already installed");
  if (!publish_staging_dir(staging, destination, ec))
    return abandon("cannot publish installed package: " + ec.message());

  // The staged tree has moved by now, so failures no longer go through abandon. The selection is
  // set before resolving so that the plan is computed with the new version selected.
  if (!scan_mod_catalog(c, c.last_error)) return false;
  selected_version(c, m.id) = m.version;
  c.resolved_plan = resolve_mod_plan(c);
  c.last_error.clear();
  return true;
}

bool install_mod_archive(const char* archive_path) {
  return install_mod_archive(require_current_context(), archive_path);
}

}  // namespace modcore::rmod

using namespace modcore::rmod;

// A null context gives 0, and an exception from the install becomes the sticky message and 0.
extern "C" int32_t modcore_install_archive(RmodContext* context, const char* archive_path) {
  return envelope(context_of(context), 0,
                  [&](ModCoreContext& c) -> int32_t { return install_mod_archive(c, archive_path) ? 1 : 0; });
}
