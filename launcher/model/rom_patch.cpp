// The ROM patch section's switches, the patched-ROM cache, the MSU-1
// patched ROM and the soundtrack choice.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/model/identity.h"
#include "launcher/model/media_files.h"
#include "launcher/model/saves.h"
#include "runtime/file/atomic_file.h"
#include "replay/patch.h"
#include "runtime/checksum/checksum.h"

namespace {

// Builds patched copies of the chosen ROM and keeps the settings that point at them. Choosing,
// toggling or clearing a patch drops the record of the prepared copy, and preparing makes it anew:
// read both files, limit the result size, apply, hash, compare with the expected hash, write the
// cache, and only then record paths and checksums. The MSU-1 route shares the reading and the size
// limit, but writes its file beside the source ROM and makes that the game image.
bool given(const char* text) { return text && text[0]; }

void patch_message(LauncherModel* m, const char* text) {
  launcher_copy_text(m->rom_patch_message, sizeof m->rom_patch_message, text);
}

// The path and hash are held in both the model and the settings and are emptied together, so no
// checksum outlives the path it belongs to. The cache file itself stays on disk.
void drop_prepared_copy(LauncherModel* m) {
  m->patched_image_path[0] = 0;
  m->settings.patched_image_path[0] = 0;
  m->patched_sha1[0] = 0;
  m->settings.patched_sha1[0] = 0;
  m->settings.patched_crc32[0] = 0;
}

// Both kinds of slash count on every platform. The result points into path, so it lives only as
// long as path does, and it is empty when path ends in a slash.
const char* file_name(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// Both files whole (the caller frees both); else the message names the file
// that failed and why, a FIFO or device among them refused without waiting.
bool read_both(const char* rom, const char* patch, uint8_t** da, size_t* na, uint8_t** db, size_t* nb, char* message,
               size_t size) {
  const char* why = "";
  if (!launcher_read_user_file(rom, da, na, &why)) {
    std::snprintf(message, size, "Could not read the source ROM: %s.", why);
    return false;
  }
  if (launcher_read_user_file(patch, db, nb, &why)) return true;
  std::snprintf(message, size, "Could not read the patch file: %s.", why);
  // The ROM is already loaded when the patch fails, so it is freed here; after false the caller
  // has nothing to free.
  std::free(*da);
  *da = nullptr;
  return false;
}

// out needs 41 bytes: 20 digest bytes make 40 hex digits, and the terminator follows.
void sha1_text(const uint8_t* data, size_t size, char out[41]) {
  uint8_t digest[20];
  launcher_sha1(data, size, digest);
  launcher_sha1_hex(digest, out);
}

// Why a patch is refused before it is applied: a result larger than any
// cartridge, with both sizes. False when the size is not the reason.
bool too_large(const uint8_t* patch, size_t patch_size, size_t rom_size, char* why, size_t size) {
  uint64_t target = 0;
  // A patch whose target length can't be read also gives false, and its refusal is left to the
  // apply step. A target exactly at the limit is allowed, and why is written only on true.
  if (!patch_target_length(rom_size, patch, patch_size, &target) || target <= PATCH_TARGET_LIMIT) return false;
  std::snprintf(why, size, "the patched ROM would be %llu bytes; a cartridge holds at most %llu",
                (unsigned long long)target, (unsigned long long)PATCH_TARGET_LIMIT);
  return true;
}

// The cache file is replaced only by a complete one.
const char* write_cache(const char* path, const uint8_t* data, size_t size) {
  AtomicFile* f = atomic_file_open_replace(path, size);
  if (!f || !atomic_file_append(f, data, size)) {
    atomic_file_discard(f);
    return "Could not write the patched-ROM cache.";
  }
  // Null is the success value. A failed commit has its own text, which tells it from a failed
  // write.
  return atomic_file_commit(f) ? nullptr : "Could not publish the patched-ROM cache.";
}

// Nothing but the message is written to the model until the cache file is committed, so each
// failure leaves the recorded paths and checksums as they were.
bool prepare(LauncherModel* m) {
  // The source hash must be present as well, because it becomes part of the cache file's name.
  if (!launcher_image_verified(m) || !m->sha1_text[0]) {
    patch_message(m, "The source ROM must verify before applying a patch.");
    return false;
  }
  const char* patch_path = m->settings.rom_patch_path;
  if (!patch_path[0] || !given(m->rom_patch_cache_dir)) {
    patch_message(m, "Patch file or cache directory is unavailable.");
    return false;
  }
  uint8_t *rom = nullptr, *patch = nullptr, *out = nullptr;
  size_t rom_size = 0, patch_size = 0, out_size = 0;
  char unread[sizeof m->rom_patch_message];
  if (!read_both(m->game_image_path, patch_path, &rom, &rom_size, &patch, &patch_size, unread, sizeof unread)) {
    patch_message(m, unread);
    return false;
  }
  char why[160];
  // Tested before the patch is applied, so an oversized result is refused without being built.
  const bool oversized = too_large(patch, patch_size, rom_size, why, sizeof why);
  bool applied = !oversized && apply_patch(rom, rom_size, patch, patch_size, &out, &out_size);
  std::free(rom);
  char patch_sha1[41];
  // The patch's hash goes into the cache name, so it is taken before the buffer is freed. This
  // runs after a failed apply too, which lets both inputs be freed in one place.
  sha1_text(patch, patch_size, patch_sha1);
  std::free(patch);
  if (oversized) {
    char message[sizeof m->rom_patch_message];
    std::snprintf(message, sizeof message, "Patch rejected: %s.", why);
    patch_message(m, message);
    return false;
  }
  if (!applied) {
    patch_message(m, "Patch rejected: wrong source, invalid data, or checksum failure.");
    return false;
  }
  char result_sha1[41];
  sha1_text(out, out_size, result_sha1);
  const char* error = nullptr;
  char cache[LAUNCHER_TEXT_PATH];
  // The expected hash is optional. The chain stops at its first error, so a result that doesn't
  // match never reaches the cache file.
  if (given(m->rom_patch_expected_sha1) && !launcher_text_equal_nocase(result_sha1, m->rom_patch_expected_sha1))
    error = "This executable was built for a different patch release.";
  else if (!launcher_patch_cache_name(m->rom_patch_cache_dir, m->game_image_path, m->sha1_text, patch_sha1, cache,
                                      sizeof cache))
    error = "The patched-ROM cache path is too long.";
  else
    error = write_cache(cache, out, out_size);
  // Taken while the buffer still exists; the free that follows covers the error and success routes
  // alike.
  uint32_t crc = launcher_crc32(out, out_size);
  std::free(out);
  if (error) {
    patch_message(m, error);
    return false;
  }
  launcher_copy_text(m->patched_image_path, sizeof m->patched_image_path, cache);
  launcher_copy_text(m->settings.patched_image_path, sizeof m->settings.patched_image_path, cache);
  launcher_copy_text(m->patched_sha1, sizeof m->patched_sha1, result_sha1);
  launcher_copy_text(m->settings.patched_sha1, sizeof m->settings.patched_sha1, result_sha1);
  // Eight lower-case digits with leading zeros: 0x1a2b is stored as "00001a2b".
  std::snprintf(m->settings.patched_crc32, sizeof m->settings.patched_crc32, "%08x", crc);
  launcher_copy_text(m->settings.patch_source, sizeof m->settings.patch_source, m->game_image_path);
  patch_message(m, "Patch prepared and checksum-verified.");
  return true;
}

}  // namespace

extern "C" {

void launcher_set_rom_patch(LauncherModel* model, const char* path) {
  if (!model || !model->rom_patch_offered) return;
  // A cut path would name another file.
  if (path && std::strlen(path) >= sizeof model->settings.rom_patch_path) {
    patch_message(model, "The patch path is too long.");
    return;
  }
  launcher_copy_text(model->settings.rom_patch_path, sizeof model->settings.rom_patch_path, path);
  // A null or empty path switches the patch off, and a chosen path switches it on at once.
  model->settings.rom_patch_enabled = given(path);
  drop_prepared_copy(model);
  model->rom_patch_message[0] = 0;
}

void launcher_toggle_rom_patch(LauncherModel* model) {
  if (!model || !model->rom_patch_offered) return;
  if (model->settings.rom_patch_path[0]) {
    model->settings.rom_patch_enabled = !model->settings.rom_patch_enabled;
    // Dropped in both directions, so switching the patch back on needs a new prepare.
    drop_prepared_copy(model);
  } else {
    model->settings.rom_patch_enabled = 0;
    patch_message(model, "Select a patch file first.");
  }
}

// Unlike the two setters above, this also works when the title offers no patch, so leftover
// settings can be cleared.
void launcher_clear_rom_patch(LauncherModel* model) {
  if (!model) return;
  model->settings.rom_patch_enabled = 0;
  model->settings.rom_patch_path[0] = 0;
  model->settings.patch_source[0] = 0;
  drop_prepared_copy(model);
  model->rom_patch_message[0] = 0;
}

// Both hashes are in the name, so another ROM or another patch gets its own file: folder "c",
// source "g.sfc" and hashes "aa" and "bb" give "c/aa-bb.sfc".
bool launcher_patch_cache_name(const char* folder, const char* source_path, const char* source_sha1,
                               const char* patch_sha1, char* out, size_t size) {
  if (!folder || !source_path || !source_sha1 || !patch_sha1 || !out || size == 0) return false;
  size_t folder_len = std::strlen(folder);
  bool has_separator = folder_len && (folder[folder_len - 1] == '/' || folder[folder_len - 1] == '\\');
  const char* dot = std::strrchr(file_name(source_path), '.');
  // The extension is kept up to 12 characters, dot included. A longer or missing one becomes
  // ".rom".
  const char* extension = dot && std::strlen(dot) < 13 ? dot : ".rom";
  int n = std::snprintf(out, size, "%s%s%s-%s%s", folder, has_separator ? "" : "/", source_sha1, patch_sha1, extension);
  // The 511 limit holds even for a larger buffer. On failure out is emptied, so a cut path can't
  // be used by mistake.
  bool fits = n >= 0 && (size_t)n < size && n <= 511;
  if (!fits) out[0] = 0;
  return fits;
}

bool launcher_prepare_rom_patch(LauncherModel* model) {
  if (!model) return false;
  // With the patch off there is nothing to build, and that counts as success: the old copy is
  // dropped and the plain ROM is recorded as the source.
  if (!model->rom_patch_offered || !model->settings.rom_patch_enabled) {
    drop_prepared_copy(model);
    launcher_copy_text(model->settings.patch_source, sizeof model->settings.patch_source, model->game_image_path);
    return true;
  }
  return prepare(model);
}

bool launcher_msu1_output_path(const char* rom_path, char* out, size_t size) {
  if (!rom_path || !out || size == 0) return false;
  const char* name = file_name(rom_path);
  // The dot is looked for in the file name alone, so one in a folder name isn't taken for an
  // extension. "/r/game.sfc" gives "/r/game.msu1.sfc", and "/r/game" gives "/r/game.msu1".
  const char* dot = std::strrchr(name, '.');
  // This length includes the last slash, so the format needs no separator; it is 0 for a bare file
  // name.
  int folder = (int)(name - rom_path);
  int stem = dot ? (int)(dot - name) : (int)std::strlen(name);
  int n = std::snprintf(out, size, "%.*s%.*s.msu1%s", folder, rom_path, stem, name, dot ? dot : "");
  bool fits = n >= 0 && (size_t)n < size;
  if (!fits) out[0] = 0;
  return fits;
}

// Failures are reported on stderr at most and leave the offer unhandled, so it can be tried again.
void launcher_write_msu1_rom(LauncherModel* model) {
  if (!model || !model->msu1_offer || !model->game_image_chosen) return;
  const char* patch_path = model->msu1_patch_path;
  uint8_t *rom = nullptr, *patch = nullptr, *out = nullptr;
  size_t rom_size = 0, patch_size = 0, out_size = 0;
  if (!given(patch_path)) return;
  char unread[256];
  if (!read_both(model->game_image_path, patch_path, &rom, &rom_size, &patch, &patch_size, unread, sizeof unread)) {
    std::fprintf(stderr, "launcher: MSU-1 patched ROM not written: %s\n", unread);
    return;
  }
  char why[160];
  const bool oversized = too_large(patch, patch_size, rom_size, why, sizeof why);
  // Only the IPS format is applied here, while the ROM patch section goes through apply_patch.
  bool applied = !oversized && apply_ips_patch(rom, rom_size, patch, patch_size, &out, &out_size);
  std::free(rom);
  std::free(patch);
  if (oversized) {
    std::fprintf(stderr, "launcher: IPS patch failed (%s): %s\n", patch_path, why);
    return;
  }
  if (!applied) {
    std::fprintf(stderr, "launcher: IPS patch failed (%s)\n", patch_path);
    return;
  }
  char path[LAUNCHER_IMAGE_PATH];
  if (!launcher_msu1_output_path(model->game_image_path, path, sizeof path)) {
    std::free(out);
    return;
  }
  AtomicFile* f = atomic_file_open_replace(path, out_size);
  bool written = false;
  if (f) {
    if (atomic_file_append(f, out, out_size))
      written = atomic_file_commit(f) == 1;  // the commit releases the file either way
    else
      atomic_file_discard(f);
  }
  if (!f) {
    std::fprintf(stderr, "launcher: cannot write %s\n", path);
  } else if (!written) {
    std::fprintf(stderr, "launcher: short write to %s\n", path);
  } else {
    std::fprintf(stderr, "launcher: wrote MSU-1 patched ROM: %s\n", path);
    // Set only after the commit succeeded; the new file then replaces the source as the game
    // image.
    model->msu1_offer_handled = 1;
    launcher_set_game_image(model, path);
  }
  std::free(out);
}

void launcher_decline_msu1_patch(LauncherModel* model) {
  if (!model || !model->msu1_offer) return;
  // Set before the refresh, so that the refresh runs with the answer already recorded.
  model->msu1_offer_handled = 1;
  launcher_refresh_msu1_offer(model);
}

void launcher_toggle_msu1(LauncherModel* model) {
  if (!model || !model->msu1_mode) return;
  model->settings.msu1_enabled = !model->settings.msu1_enabled;
}

void launcher_set_msu1_path(LauncherModel* model, const char* path) {
  if (!model) return;
  if (path && std::strlen(path) >= sizeof model->settings.msu1_folder) return;  // a cut path names another file
  launcher_copy_text(model->settings.msu1_folder, sizeof model->settings.msu1_folder, path);
}

bool launcher_select_soundtrack(LauncherModel* model, const char* name) {
  if (!model || !model->msu1_mode || !model->soundtracks || model->soundtrack_count <= 0) return false;
  // No name is a valid choice: it clears the stored one without a look at the list.
  if (!given(name)) {
    model->settings.soundtrack_name[0] = 0;
    return true;
  }
  // Refused rather than cut, since a cut name would no longer be the one in the list.
  if (std::strlen(name) >= sizeof model->settings.soundtrack_name) return false;
  auto names = static_cast<const char* const*>(model->soundtracks);
  // Only a name found in the list is stored, null entries are passed over, and a miss leaves the
  // earlier choice in place.
  for (int32_t i = 0; i < model->soundtrack_count; ++i)
    if (names[i] && std::strcmp(names[i], name) == 0) {
      launcher_copy_text(model->settings.soundtrack_name, sizeof model->settings.soundtrack_name, name);
      return true;
    }
  return false;
}

}  // extern "C"
