/*
 * Remembers the player's image, disc and BIOS choices in one-line cfg files and does the file work
 * around them: finding paths, testing, reading, copying and importing files. A choice passes from
 * the model through launcher_write_media_cfg to this user's cfg file, with a second copy beside a
 * freshly prepared executable, and then to the host's hook; launcher_read_saved_path brings it
 * back later if the file still opens. An empty value deletes its cfg file, so clearing a choice
 * and saving one take the same route. Most helpers that fill a buffer empty it on failure instead
 * of handing back a cut path.
 */
#include "launcher/model/media_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/base/host_paths.h"
#include "host/base/rom_id.h"
#include "launcher/model/identity.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/regular_file.h"

namespace {

bool given(const char* s) { return s && s[0]; }

bool is_sep(char c) { return c == '/' || c == '\\'; }

// Copies the whole text with its terminator or nothing at all: a text of 8 characters needs a size
// of 9. On failure the buffer is left as it was.
bool fits(char* out, size_t size, const char* text) {
  size_t n = std::strlen(text);
  if (n >= size) return false;
  std::memcpy(out, text, n + 1);
  return true;
}

// Removed together with rom.cfg when launcher_write_media_cfg is called without a model.
const char* const kCfgNames[] = {"disc.cfg", "bios.cfg"};

/* The folder part of a path (before its last separator), when it is
 * non-empty and fits an image path. */
bool folder_of(const char* path, char* out, size_t size) {
  const char* last = nullptr;
  for (const char* p = path; *p; ++p)
    if (is_sep(*p)) last = p;
  // A file directly under the root is refused too, since the part before its separator is empty.
  // "/a/b.bin" gives "/a".
  if (!last || last == path) return false;
  size_t n = (size_t)(last - path);
  if (n >= LAUNCHER_IMAGE_PATH || n >= size) return false;
  std::memcpy(out, path, n);
  out[n] = 0;
  return true;
}

// The cfg files live in this user's place (beside the executable when the
// user can write it, else the working folder), whatever folder the shell
// was in: a copy elsewhere would shadow this one, and another user's copy
// beside an installed executable is never read. A freshly built executable
// gets its own copy, which it reads once it is started in this one's place.
void write_in_user_place(const LauncherModel* m, const char* name, const char* value) {
  char path[LAUNCHER_CFG_PATH];
  // The path is already complete, so no folder is passed along. A null value goes through as well
  // and deletes the file.
  if (launcher_user_cfg_path(name, path, sizeof path)) launcher_write_cfg_line("", path, value);
  char dir[LAUNCHER_IMAGE_PATH];
  if (m && m->prepared_output_path[0] && folder_of(m->prepared_output_path, dir, sizeof dir))
    launcher_write_cfg_line(dir, name, value);
}

/* The slots joined by "\n", or the rom value when they do not fit or no
 * slot's file is there. */
void disc_value(const LauncherModel* m, const char* rom, char* out, size_t size) {
  // One less than the 4160 bytes of the caller's buffer, which leaves room for the terminator.
  const size_t kLimit = 4159;
  out[0] = 0;
  if (m->disc_slot_count < 2 || !launcher_discs_present(m)) {
    launcher_copy_text(out, size, rom);
    return;
  }
  size_t used = 0;
  for (int i = 0; i < m->disc_slot_count && i < LAUNCHER_DISC_SLOTS; ++i) {
    const char* path = launcher_disc_path(m, i);
    size_t n = std::strlen(path);
    // The 2 stands for the newline and the terminator. With 100 bytes used and a path of 50, the
    // newline goes to 100, the path to 101 through 150 and the terminator to 151, 152 bytes in
    // all. A list that does not fit gives way to the single image, as a cut one would name a wrong
    // file.
    if (n + used + 2 > kLimit || used + n + 2 > size) {
      launcher_copy_text(out, size, rom);
      return;
    }
    // The newline goes before every slot but the first, so the value does not end in one.
    if (i) out[used++] = '\n';
    std::memcpy(out + used, path, n);
    used += n;
    out[used] = 0;
  }
}

// Target must be shorter than LAUNCHER_IMPORT_PATH, as dir has no length test here;
// launcher_import_file_safely checks that first. A target without a folder, or directly under the
// root, needs nothing made.
bool make_folders(const char* target) {
  char dir[LAUNCHER_IMPORT_PATH];
  const char* last = std::strrchr(target, '/');
  if (!last || last == target) return true;
  size_t n = (size_t)(last - target);
  std::memcpy(dir, target, n);
  dir[n] = 0;
  if (launcher_is_directory(dir)) return true;
  // Cuts the path at each separator in turn and makes that much of it: for "a/b/c.bin" first "a",
  // then "a/b". Starting at 1 skips a leading slash, and going up to n includes the last folder,
  // which ends at the terminator.
  for (size_t i = 1; i <= n; ++i) {
    if (dir[i] != '/' && dir[i] != 0) continue;
    char keep = dir[i];
    dir[i] = 0;
    // The result is not looked at because folders that already exist fail here too; the directory
    // test at the end decides.
    mkdir(dir, 0755);
    dir[i] = keep;
  }
  return launcher_is_directory(dir);
}

size_t extension_start(const char* name) {
  const char* dot = std::strrchr(name, '.');
  // A dot in first place starts a name, not an extension: ".cfg" keeps all 4 characters, while
  // "a.tar.gz" gives 5 and loses just ".gz".
  return dot && dot != name ? (size_t)(dot - name) : std::strlen(name);
}

const char* file_name(const char* path) {
  const char* name = path;
  // Both kinds of separator count. A path that ends in one gives an empty name.
  for (const char* p = path; *p; ++p)
    if (is_sep(*p)) name = p + 1;
  return name;
}

}  // namespace

extern "C" {

bool launcher_exe_dir(char* out, size_t size) {
  if (!out || size < 2) return false;
  out[0] = 0;
  char path[HOST_PATH_MAX];
  if (!exe_path(path, sizeof path, true)) return false;
  char* last = std::strrchr(path, '/');
  if (!last) return false;
  *last = 0;
  if (!fits(out, size, path)) {
    out[0] = 0;
    return false;
  }
  return true;
}

bool launcher_resolve_beside(const char* dir, const char* name, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  if (!given(name)) return false;
  // Only a bare name is joined to the folder: "disc.cfg" with "/opt/app" becomes
  // "/opt/app/disc.cfg", but "sub/disc.cfg" stays as given.
  bool bare = !std::strchr(name, '/') && !std::strchr(name, '\\');
  int n = bare && given(dir) ? std::snprintf(out, size, "%s/%s", dir, name) : std::snprintf(out, size, "%s", name);
  // snprintf returns the length it wanted to write, so a value of size or more means the text was
  // cut; it is then dropped whole.
  if (n <= 0 || (size_t)n >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

bool launcher_read_first_line(const char* path, char* out, size_t size) {
  return rom_cfg_read_file(path, out, size);
}

bool launcher_user_cfg_path(const char* cfg_name, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  if (!given(cfg_name)) return false;
  const bool bare = !std::strchr(cfg_name, '/') && !std::strchr(cfg_name, '\\');
  // A name with a folder is the host's own choice of place and is used unchanged; a bare one goes
  // to the user's place.
  if (!bare) return fits(out, size, cfg_name);
  return user_file_path(cfg_name, out, size);
}

bool launcher_read_saved_path(const char* cfg_name, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  // Only the copy the launcher writes: this user's for a bare name, the
  // host's own path for a name with a folder.
  char cfg[LAUNCHER_CFG_PATH];
  char line[LAUNCHER_IMAGE_PATH];
  // Each step feeds the next: the cfg path, its first line, then the test that the named file
  // still opens. A saved path whose file is gone is reported like no saved path.
  if (launcher_user_cfg_path(cfg_name, cfg, sizeof cfg) && launcher_read_first_line(cfg, line, sizeof line) &&
      launcher_file_readable(line) && fits(out, size, line))
    return true;
  out[0] = 0;
  return false;
}

// Empty or null text removes the file instead of writing an empty one.
void launcher_write_cfg_line(const char* dir, const char* name, const char* text) {
  if (!given(name)) return;
  char path[LAUNCHER_CFG_PATH];
  int n;
  if (!given(dir))
    n = std::snprintf(path, sizeof path, "%s", name);
  else
    n = std::snprintf(path, sizeof path, "%s%s%s", dir, is_sep(dir[std::strlen(dir) - 1]) ? "" : "/", name);
  // A cut path could name another file, which would then be written or deleted, so nothing is
  // done.
  if (n < 0 || (size_t)n >= sizeof path) return;
  if (given(text))
    rom_cfg_write_file(path, text);
  else
    std::remove(path);
}

const char* launcher_image_cfg_name(const LauncherModel* model) {
  return model && given(model->image_cfg_name) ? model->image_cfg_name : "rom.cfg";
}

void launcher_write_media_cfg(const LauncherModel* model) {
  // Without a model nothing is chosen: the three default files are removed and no hook is called.
  if (!model) {
    write_in_user_place(nullptr, "rom.cfg", nullptr);
    for (const char* name : kCfgNames) write_in_user_place(nullptr, name, nullptr);
    return;
  }
  // Stored resolved: a ".." step through a folder that later goes away
  // would leave a path that names nothing.
  char resolved[LAUNCHER_IMAGE_PATH];
  resolved_path(model->game_image_path, resolved, sizeof resolved);
  // An empty result becomes null, which removes the image's cfg file further down.
  const char* rom = resolved[0] ? resolved : nullptr;
  // A BIOS path that is set but not required counts as none, so bios.cfg is removed and the hooks
  // get an empty text.
  const char* bios = model->bios_required && model->settings.bios_path[0] ? model->settings.bios_path : nullptr;
  // Static, which keeps it off the stack; all calls share it, so two of them must not overlap.
  static char disc[4160];
  disc_value(model, rom ? rom : "", disc, sizeof disc);
  if (!model->cfg_writes_forbidden && rom && !rom_cfg_holds(rom)) {
    // Neither file can hold the path whole; both keep what they remember.
    char path[LAUNCHER_CFG_PATH];
    if (launcher_user_cfg_path(launcher_image_cfg_name(model), path, sizeof path)) rom_cfg_write_path(path, rom);
    write_in_user_place(model, "bios.cfg", bios);
  } else if (!model->cfg_writes_forbidden) {
    write_in_user_place(model, launcher_image_cfg_name(model), rom);
    write_in_user_place(model, "disc.cfg", disc[0] ? disc : nullptr);
    write_in_user_place(model, "bios.cfg", bios);
  }
  // The hooks are told even when cfg writes are forbidden. A disc set goes to its own hook if the
  // host has one, otherwise the single image goes to the media hook.
  if (model->disc_slot_count > 1 && model->discs_chosen_hook) {
    // The array lives in this call, so its pointer is valid only until the hook returns.
    const char* paths[LAUNCHER_DISC_SLOTS];
    int count = model->disc_slot_count < LAUNCHER_DISC_SLOTS ? model->disc_slot_count : LAUNCHER_DISC_SLOTS;
    for (int i = 0; i < count; ++i) paths[i] = launcher_disc_path(model, i);
    model->discs_chosen_hook(model->host_user, paths, count, bios ? bios : "");
  } else if (model->media_chosen_hook) {
    model->media_chosen_hook(model->host_user, rom ? rom : "", bios ? bios : "", "");
  }
}

void launcher_remember_game_image(const LauncherModel* model) {
  // Saves the image only for a host with a single disc, no generation on offer and no identity
  // check of its own.
  if (!model || model->cfg_writes_forbidden || model->codegen_offered || model->disc_slot_count > 1 ||
      model->disc_identity_by_host)
    return;
  if (!launcher_file_readable(model->game_image_path)) return;
  // Where an identity is known, an image that does not match it is not remembered; without one
  // this test is passed over.
  if (launcher_has_identity(model) && !launcher_image_verified(model)) return;
  if (launcher_image_not_an_image(model)) return;
  // Stored as an absolute path, so that it still holds when the program starts from another
  // folder. realpath allocates the text, which is freed below whether or not it was short enough
  // to save.
  char* absolute = realpath(model->game_image_path, nullptr);
  if (!absolute) return;
  if (std::strlen(absolute) < LAUNCHER_IMAGE_PATH) {
    char path[LAUNCHER_CFG_PATH];
    if (launcher_user_cfg_path(launcher_image_cfg_name(model), path, sizeof path)) rom_cfg_write_path(path, absolute);
  }
  std::free(absolute);
}

// Besides copying the settings out, this saves the current game image, so a call can write a file.
void launcher_take_settings(const LauncherModel* model, LauncherSettings* out) {
  if (!model || !out) return;
  *out = model->settings;
  launcher_remember_game_image(model);
}

// Opened without waiting: a FIFO named as an image or a disc would block a
// plain open until some writer came, and a device is never a file to load.
bool launcher_file_readable(const char* path) {
  uint64_t size = 0;
  return given(path) && regular_file_size(path, &size) == REGULAR_FILE_OK;
}

bool launcher_path_readable(const char* path) { return launcher_file_readable(path); }

bool launcher_is_directory(const char* path) {
  struct stat st;
  // stat follows links, so a link to a folder counts as a folder.
  return given(path) && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

size_t launcher_file_stem_lower(const char* path, char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (!path) return 0;
  const char* name = file_name(path);
  size_t n = extension_start(name);
  // A long stem is cut, not refused: "Disc1.BIN" gives "disc1", but with a size of 4 it gives
  // "dis" and returns 3. Only A to Z are lowered; other bytes pass unchanged.
  if (n >= size) n = size - 1;
  for (size_t i = 0; i < n; ++i) {
    char c = name[i];
    out[i] = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
  }
  out[n] = 0;
  return n;
}

size_t launcher_path_without_extension(const char* path, char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  // A path that does not fit is refused with 0, where launcher_file_stem_lower would cut it.
  if (!given(path) || std::strlen(path) >= size) return 0;
  const char* name = file_name(path);
  // The extension is looked for in the file name alone, so a dot in a folder stays: "a.b/disc" is
  // kept whole, and "x\Disc.cue" becomes "x/Disc".
  size_t n = (size_t)(name - path) + extension_start(name);
  for (size_t i = 0; i < n; ++i) out[i] = path[i] == '\\' ? '/' : path[i];
  out[n] = 0;
  return n;
}

// Text must not lie in the output buffer, whose first byte is cleared before text is read. Spaces
// and tabs are trimmed, line ends are not, and the cut to size comes after the trimming.
void launcher_copy_trimmed(char* out, size_t size, const char* text) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!text) return;
  while (*text == ' ' || *text == '\t') ++text;
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  if (n >= size) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = 0;
}

// On success the caller owns the bytes and frees them. On failure data is null and size 0,
// provided both pointers were given, and why holds the reason.
bool launcher_read_user_file(const char* path, uint8_t** data, size_t* size, const char** why) {
  const char* spare = nullptr;
  // Points at a local, so the assignments below work for callers that want no reason.
  if (!why) why = &spare;
  *why = "no file";
  if (!data || !size) return false;
  *data = nullptr;
  *size = 0;
  if (!given(path)) return false;
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  const RegularFileStatus status = regular_file_read(path, LAUNCHER_IMAGE_READ_LIMIT, &bytes, &length);
  // errno is used straight after the failed read, before another call can change it.
  if (status != REGULAR_FILE_OK) {
    *why = regular_file_status_text(status, errno);
    return false;
  }
  *why = "";
  *data = bytes;
  *size = (size_t)length;
  return true;
}

bool launcher_read_whole_file(const char* path, uint8_t** data, size_t* size) {
  return launcher_read_user_file(path, data, size, nullptr);
}

// Takes over both streams and closes them on every path, even when one is null, so the caller must
// not touch them afterwards.
bool launcher_copy_stream(FILE* source, FILE* target) {
  if (!source || !target) {
    if (source) std::fclose(source);
    if (target) std::fclose(target);
    return false;
  }
  char block[8192];
  size_t got;
  bool wrote_all = true;
  while ((got = std::fread(block, 1, sizeof block, source)) > 0)
    if (std::fwrite(block, 1, got, target) != got) {
      wrote_all = false;
      break;
    }
  // After a failed write got is still above 0; after a full read it is 0, and ferror then tells a
  // read error from the end of the file.
  bool ok = wrote_all && got == 0 && !std::ferror(source);
  // fclose stands on the left of && so that it runs even after an earlier failure. The target's
  // result counts because its last buffered bytes may be written only then.
  ok = std::fclose(source) == 0 && ok;
  ok = std::fclose(target) == 0 && ok;
  return ok;
}

bool launcher_copy_file(const char* source, const char* target) {
  if (!given(source) || !given(target)) return false;
  FILE* s = std::fopen(source, "rb");
  if (!s) return false;
  // Opened after the source, because "wb" empties the target: a source that does not open leaves
  // it as it was.
  FILE* t = std::fopen(target, "wb");
  if (!t) {
    std::fclose(s);
    return false;
  }
  return launcher_copy_stream(s, t);
}

bool launcher_import_file_safely(const char* source, const char* target, uint64_t limit, char* reason,
                                 size_t reason_size) {
  char spare[8];
  // Gives the messages somewhere to go, so the steps below need no test for a caller without a
  // buffer.
  if (!reason || !reason_size) {
    reason = spare;
    reason_size = sizeof spare;
  }
  reason[0] = 0;
  if (!given(source) || !given(target)) return false;
  // Every path made here (the longest is the temporary one) stays below the
  // limit; the source is only read, so any path the system takes will do.
  char bak[LAUNCHER_IMPORT_PATH];
  // ".import.tmp" is longer than ".bak", so this one test also covers the backup name and the
  // folder buffer in make_folders.
  if (std::strlen(target) + std::strlen(".import.tmp") >= LAUNCHER_IMPORT_PATH || std::strlen(source) >= PATH_MAX) {
    std::snprintf(reason, reason_size, "the path is too long");
    return false;
  }
  std::snprintf(bak, sizeof bak, "%s.bak", target);
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  // The source is read whole before anything is made or changed at the target, so an unreadable or
  // too large one leaves the target alone.
  const RegularFileStatus read = regular_file_read(source, limit, &bytes, &length);
  if (read == REGULAR_FILE_TOO_LARGE) {
    std::snprintf(reason, reason_size, "%s holds %llu bytes, more than %llu", source, (unsigned long long)length,
                  (unsigned long long)limit);
    return false;
  }
  if (read != REGULAR_FILE_OK) {
    std::snprintf(reason, reason_size, "%s: %s", source, regular_file_status_text(read, errno));
    return false;
  }
  uint64_t size = 0;
  const RegularFileStatus there = regular_file_size(target, &size);
  bool ok = false;
  // A target that does not exist yet passes this test; a folder or other special file in its place
  // is refused before any folder is made.
  if (there == REGULAR_FILE_DIRECTORY || there == REGULAR_FILE_NOT_REGULAR) {
    std::snprintf(reason, reason_size, "%s: %s", target, regular_file_status_text(there, errno));
  } else if (!make_folders(target)) {
    std::snprintf(reason, reason_size, "the folder of %s cannot be made (%s)", target, std::strerror(errno));
  } else {
    // A temporary name others know: one a killed import left is reused.
    const AtomicFileOptions options = {".import.tmp", 0, 0, ".bak"};
    AtomicFile* f = atomic_file_open_options(target, length, &options);
    if (!f) {
      std::snprintf(reason, reason_size, "%s.import.tmp cannot be created (%s)", target, std::strerror(errno));
    } else if (!atomic_file_append(f, bytes, length)) {
      std::snprintf(reason, reason_size, "writing %s.import.tmp failed (%s)", target, std::strerror(errno));
      // Gives up the temporary file after a failed write, so the commit is not reached.
      atomic_file_discard(f);
    } else {
      // Only a finished commit counts as success; the other results just choose the message for
      // the step that failed.
      switch (atomic_file_commit_status(f)) {
        case ATOMIC_COMMIT_DONE: ok = true; break;
        case ATOMIC_COMMIT_UNBACKED:
          std::snprintf(reason, reason_size, "the backup %s could not be written (%s)", bak, std::strerror(errno));
          break;
        case ATOMIC_COMMIT_UNPUBLISHED:
          std::snprintf(reason, reason_size, "%s could not be replaced (%s)", target, std::strerror(errno));
          break;
        default:
          std::snprintf(reason, reason_size, "writing %s.import.tmp failed (%s)", target, std::strerror(errno));
          break;
      }
    }
  }
  std::free(bytes);
  return ok;
}

int64_t launcher_file_size(const char* path) {
  uint64_t size = 0;
  // -1 stands for any failure, which keeps it apart from a size of 0. The last test keeps the cast
  // from turning a huge size negative.
  if (!given(path) || regular_file_size(path, &size) != REGULAR_FILE_OK || size > (uint64_t)INT64_MAX) return -1;
  return (int64_t)size;
}

}  // extern "C"
