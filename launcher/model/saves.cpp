// The native save import and removal, and the password record.
#include "launcher/model/saves.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "launcher/model/media_files.h"
#include "runtime/console/savestate/battery_kept.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/regular_file.h"

namespace {

bool given(const char* text) { return text && text[0]; }

// A host that keeps a save per image has none to act on before one is
// chosen: the file it would name is another image's.
bool image_unchosen(const LauncherModel* m) { return m && m->native_save_path_hook && !given(m->game_image_path); }

// A record is these 8 bytes at 0..7, a 1 at byte 8, the twelve digits at 9..20 and the check byte
// at 21. load_record and save_record both depend on this layout.
const uint8_t kMagic[8] = {'K', 'E', 'L', 'P', 'A', 'S', 'S', 0};

void report(LauncherModel* m, const char* text) { launcher_copy_text(m->save_message, sizeof m->save_message, text); }

void rejected(LauncherModel* m, const char* source, const char* target, long bytes, uint64_t expected,
              const char* why) {
  char text[LAUNCHER_IMPORT_PATH + 128];
  // The most specific reason wins: a given text, then the expected size, then the upper limit. A
  // bytes value of -1 means the size could not be established.
  if (why)
    std::snprintf(text, sizeof text, "Save import rejected: %s: %s.", source, why);
  else if (expected)
    std::snprintf(text, sizeof text, "Save import rejected: %ld bytes; expected %zu native save bytes.", bytes,
                  (size_t)expected);
  else if (bytes > 0)
    std::snprintf(text, sizeof text, "Save import rejected: %ld bytes; a native save holds at most %u bytes.", bytes,
                  LAUNCHER_NATIVE_SAVE_LIMIT);
  else
    std::snprintf(text, sizeof text, "Save import rejected: the file is empty or unreadable.");
  report(m, text);
  std::fprintf(stderr, "[launcher:save-import] rejected source=\"%s\" target=\"%s\" bytes=%ld expected=%zu\n", source,
               target, bytes, (size_t)expected);
}

// Twelve digits 1..8 from the text, blanks, tabs, line ends and '-' skipped.
bool parse_password(const char* text, uint8_t digits[LAUNCHER_PASSWORD_DIGITS]) {
  int count = 0;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '-') continue;
    // The count test refuses a thirteenth digit before it would be written past the array.
    // "1234-5678 1234" passes with twelve digits; a single 0 or 9 rejects the whole text.
    if (c < '1' || c > '8' || count == LAUNCHER_PASSWORD_DIGITS) return false;
    digits[count++] = (uint8_t)(c - '0');
  }
  return count == LAUNCHER_PASSWORD_DIGITS;
}

// Read as the record is written, whole and only from a regular file: a FIFO
// at the record's name would otherwise hold the page until a writer came.
void load_record(LauncherModel* m) {
  uint8_t* data = nullptr;
  size_t size = 0;
  // Each early return in this function leaves password_text as launcher_load_password prepared it,
  // which is empty.
  if (!launcher_read_whole_file(m->password_save_path, &data, &size)) return;
  const size_t offset = m->password_save_offset > 0 ? (size_t)m->password_save_offset : 0;
  uint8_t r[LAUNCHER_PASSWORD_RECORD];
  // The offset is compared first so that the subtraction cannot wrap. With a 2048-byte file and
  // offset 2040 only 8 bytes remain, too few for a record.
  const bool ok = offset <= size && size - offset >= sizeof r;
  if (ok) std::memcpy(r, data + offset, sizeof r);
  std::free(data);
  // The ok test must stay first, because r is uninitialised when the record did not fit in the
  // file.
  if (!ok || std::memcmp(r, kMagic, sizeof kMagic) != 0 || r[8] != 1) return;
  const uint8_t* d = r + 9;
  for (int i = 0; i < LAUNCHER_PASSWORD_DIGITS; ++i)
    if (d[i] < 1 || d[i] > 8) return;
  if (launcher_password_check(d) != r[21]) return;
  // Printed as three groups of four. parse_password skips the dashes, so the text can be saved
  // again unchanged.
  std::snprintf(m->password_text, sizeof m->password_text, "%u%u%u%u-%u%u%u%u-%u%u%u%u", d[0], d[1], d[2], d[3],
                d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11]);
}

// The file with the record at the offset, grown with zeros to the record
// file's size (or to just past the record), written whole.
bool save_record(LauncherModel* m, const uint8_t digits[LAUNCHER_PASSWORD_DIGITS]) {
  size_t size = m->password_record_size > 0 ? (size_t)m->password_record_size : 2048;
  size_t offset = m->password_save_offset > 0 ? (size_t)m->password_save_offset : 0;
  // The record's last byte lies at offset + 21. In a 2048-byte file an offset of 2026 still fits,
  // ending at 2047, while 2027 would end at 2048 and makes the size follow the offset instead.
  if (offset + 21 >= size) size = offset + LAUNCHER_PASSWORD_RECORD;
  std::vector<uint8_t> file;
  uint8_t* data = nullptr;
  size_t have = 0;
  if (launcher_read_whole_file(m->password_save_path, &data, &have)) {
    file.assign(data, data + have);
    std::free(data);
  } else if (launcher_file_readable(m->password_save_path)) {
    return false;  // there but unreadable: leave it alone
  }
  // The file only ever grows. A longer one keeps its length, and the bytes outside the record are
  // written back as they were read.
  if (file.size() < size) file.resize(size, 0);
  uint8_t* r = file.data() + offset;
  std::memcpy(r, kMagic, sizeof kMagic);
  r[8] = 1;
  std::memcpy(r + 9, digits, LAUNCHER_PASSWORD_DIGITS);
  r[21] = launcher_password_check(digits);
  return atomic_file_write(m->password_save_path, file.data(), file.size()) == 1;
}

// Why the save's folder cannot be looked at (its errno), 0 when it can be
// or only the save is missing; folder gets the folder's name.
int unseen_folder(const char* save, std::string* folder) {
  struct stat st;
  // A missing save, or a path with a non-directory in it, is not reported as unseen; only other
  // errors are, such as a denied permission.
  if (!given(save) || stat(save, &st) == 0 || errno == ENOENT || errno == ENOTDIR) return 0;
  // Kept before the string work below, which may change errno.
  const int err = errno;
  const char* cut = std::strrchr(save, '/');
  *folder = cut ? std::string(save, cut) : std::string(".");
  return err;
}

// A save's folder by its absolute path (a pulled stick's as it was last
// seen), so a question names the place the user can find; as given when
// none is known.
std::string absolute_folder(const std::string& folder) {
  char absolute[BATTERY_KEPT_PATH_SIZE];
  // The bare "." that stands for a save name without a slash is resolved through the working
  // directory; other folders go through battery_kept_absolute. If either fails, the folder is
  // returned as given.
  if (folder == "." ? !getcwd(absolute, sizeof absolute) : !battery_kept_absolute(folder.c_str(), absolute, sizeof absolute))
    return folder;
  return absolute;
}

}  // namespace

extern "C" {

uint8_t launcher_password_check(const uint8_t digits[LAUNCHER_PASSWORD_DIGITS]) {
  uint8_t h = LAUNCHER_PASSWORD_CHECK_START;
  // The product is cut to 8 bits before the digit is XORed in, so 600 would become 88. Multiplying
  // at each step makes the result depend on the order of the digits, not just on which ones occur.
  for (int i = 0; i < LAUNCHER_PASSWORD_DIGITS; ++i) h = (uint8_t)((uint8_t)(h * LAUNCHER_PASSWORD_CHECK_FACTOR) ^ digits[i]);
  return h;
}

uint64_t launcher_native_save_expected_size(const LauncherModel* model) {
  if (!model) return 0;
  if (model->native_save_size_hook) {
    const uint64_t size = model->native_save_size_hook(model->native_save_size_data, model->game_image_path);
    // A hook result of 0 means it has no size for this image, and the fixed native_save_size
    // applies. If that is 0 too, the import accepts any size up to the limit.
    if (size) return size;
  }
  return model->native_save_size;
}

bool launcher_native_save_cut(const LauncherModel* model, char* out, size_t size) {
  const char* save = launcher_native_save_path(model);
  if (!save || !save[0] || !out || !size) return false;
  return battery_kept_played(save, launcher_native_save_expected_size(model), out, size) == 1;
}

const char* launcher_native_save_path(const LauncherModel* model) {
  if (!model) return nullptr;
  if (model->native_save_path_hook) {
    auto hook = reinterpret_cast<LauncherNativeSavePathFn>(model->native_save_path_hook);
    // The hook's answer is final, even null or empty; unlike the size hook, it does not fall back
    // to the fixed path.
    return hook(model->native_save_path_data, model->game_image_path);
  }
  return model->native_save_path;
}

const char* launcher_native_save_unseen(const char* save) {
  std::string folder;
  const int err = unseen_folder(save, &folder);
  if (!err) return nullptr;
  // The text lives in a static buffer that the next call with a failing folder overwrites, so a
  // caller must use or copy it before then.
  static char text[LAUNCHER_IMPORT_PATH + 160];
  std::snprintf(text, sizeof text, "UNUSABLE: the saves in %s cannot be looked at (%s).", folder.c_str(),
                std::strerror(err));
  return text;
}

// Returns the reason to refuse, or null when import and clear may go ahead. The missing choice of
// a game comes first, because until then the path may belong to another image.
const char* launcher_native_save_busy(const LauncherModel* model, const char* save) {
  if (image_unchosen(model))
    return "Choose the game first: Import and Clear act on the chosen game's battery save.";
  // A folder that cannot be looked at takes no import or clear either.
  if (const char* unseen = launcher_native_save_unseen(save)) return unseen;
  if (!model || !given(save) || !model->native_save_busy_hook || !model->native_save_busy_hook(model->native_save_size_data, save))
    return nullptr;
  return "The save is in use by a running copy of the game, which writes it when it ends: Import and Clear wait "
         "until that copy ends, and a copy started now does not keep its battery save here.";
}

const char* launcher_play_unkept_notice(const LauncherModel* model) {
  const char* save = launcher_native_save_path(model);
  // This must precede the launcher_native_save_busy call, whose text for an unchosen game would
  // otherwise be taken here for a save in use.
  if (image_unchosen(model)) return nullptr;
  static char text[LAUNCHER_IMPORT_PATH * 2 + 256];
  std::string unseen;
  // Handled before the busy test as well, so that a busy result further down can only mean a
  // running copy.
  if (const int err = unseen_folder(save, &unseen)) {
    std::snprintf(text, sizeof text,
                  "The saves in %s cannot be looked at (%s): a game started now starts with fresh SRAM, and its "
                  "battery save is kept in the data folder.",
                  absolute_folder(unseen).c_str(), std::strerror(err));
    return text;
  }
  if (!launcher_native_save_busy(model, save)) return nullptr;
  const char* cut = std::strrchr(save, '/');
  const std::string folder = cut ? std::string(save, cut) : std::string(".");
  std::snprintf(text, sizeof text,
                "The saves in %s are in use by another copy of the program; this copy's battery save is not kept there.",
                absolute_folder(folder).c_str());
  return text;
}

int launcher_kept_save_notice(const LauncherModel* model, char* out, size_t size) {
  const char* save = launcher_native_save_path(model);
  char copy[BATTERY_KEPT_PATH_SIZE];
  const int count = given(save) ? battery_kept_newest(save, copy, sizeof copy) : 0;
  // With no kept copy, out is left untouched, so the caller may read it only after a result of 1
  // or 2.
  if (!count) return 0;
  // Against the save the start then plays (a cut publication's too).
  char played[BATTERY_KEPT_PATH_SIZE + 8];
  // Fetches the name of the save a start would use, so the age comparison is made against that
  // file and not simply the configured path.
  battery_kept_played(save, launcher_native_save_expected_size(model), played, sizeof played);
  if (battery_kept_is_older(copy, played)) {
    // Result 2 only informs about an older copy, while result 1 below offers the kept save to be
    // played on from.
    std::snprintf(out, size, "An older session's save is kept as %s; the save here is newer.", copy);
    return 2;
  }
  std::snprintf(out, size,
                "The last session's progress could not be written here and waits as %s%s. \"Play on from the kept "
                "save\" takes it; the save here is then kept as its backup.",
                copy, count > 1 ? " (with older kept sessions beside it)" : "");
  return 1;
}

void launcher_take_kept_save(LauncherModel* model) {
  const char* save = launcher_native_save_path(model);
  if (!given(save)) return;
  if (const char* busy = launcher_native_save_busy(model, save)) {
    report(model, busy);
    return;
  }
  // The second buffer is 128 bytes larger so that the failure sentence fits around the reason in
  // said.
  char said[BATTERY_KEPT_PATH_SIZE * 2 + 128], text[sizeof said + 128];
  const bool taken = battery_kept_take(save, launcher_native_save_expected_size(model), said, sizeof said);
  // Only a failure fills text. On success said already holds the whole message, which is why the
  // lines below choose between the two.
  if (!taken) std::snprintf(text, sizeof text, "Could not take the kept save: %s; the saves were kept as they were.", said);
  report(model, taken ? said : text);
  std::fprintf(stderr, "[launcher:kept-save] %s\n", taken ? said : text);
}

void launcher_import_native_save(LauncherModel* model, const char* source) {
  const char* target = launcher_native_save_path(model);
  if (!given(source)) return;
  // Tested before the empty target, since an unchosen game may leave no target at all, and the
  // user should then be told to choose one rather than see nothing happen.
  if (const char* busy = launcher_native_save_busy(model, target)) {
    report(model, busy);
    std::fprintf(stderr, "[launcher:save-import] refused target=\"%s\": %s\n", target ? target : "",
                 image_unchosen(model) ? "no game chosen" : "in use by a running copy");
    return;
  }
  if (!given(target)) return;
  if (std::strcmp(source, target) == 0) {
    report(model, "That file is already the current save.");
    return;
  }
  const uint64_t expected = launcher_native_save_expected_size(model);
  uint64_t size = 0;
  const RegularFileStatus status = regular_file_size(source, &size);
  // Anything that could not be measured, or whose size does not fit a long, becomes -1 and is
  // caught by the bytes <= 0 test below.
  const long bytes = status == REGULAR_FILE_OK && size <= (uint64_t)LONG_MAX ? (long)size : -1;
  // Directories and other non-regular files get their own reason here; the size messages would
  // mislead.
  if (status == REGULAR_FILE_DIRECTORY || status == REGULAR_FILE_NOT_REGULAR) {
    rejected(model, source, target, bytes, expected, regular_file_status_text(status, 0));
    return;
  }
  // The sign is tested first, so the casts see positive values only. With 8192 expected, a file of
  // 8191 bytes is refused; with 0 expected, sizes from 1 up to the limit pass. The limit holds
  // even when the expected size matches.
  if (bytes <= 0 || (expected && (uint64_t)bytes != expected) || (uint64_t)bytes > LAUNCHER_NATIVE_SAVE_LIMIT) {
    rejected(model, source, target, bytes, expected, nullptr);
    return;
  }
  char text[LAUNCHER_IMPORT_PATH * 2 + 128];
  // Starts empty because the hook and the copy share it for their reason, and the failure message
  // prints it whichever of them stopped the import.
  char why[LAUNCHER_IMPORT_PATH * 2] = "";
  // The hook is optional. When it refuses, the && stops before the copy, so the target is not
  // touched.
  auto before = reinterpret_cast<LauncherNativeSaveImportFn>(model->native_save_import_hook);
  // The host's record of the chosen image first; a file that grew since it
  // was measured is refused, not imported whole.
  if ((!before || before(model->native_save_path_data, model->game_image_path, target, why, sizeof why)) &&
      launcher_import_file_safely(source, target, (uint64_t)bytes, why, sizeof why)) {
    std::snprintf(text, sizeof text, "Imported %ld native save bytes.", bytes);
    report(model, text);
    std::fprintf(stderr, "[launcher:save-import] imported source=\"%s\" target=\"%s\" bytes=%ld\n", source, target,
                 bytes);
  } else {
    std::snprintf(text, sizeof text, "Could not import the save: %s; the existing save was kept.", why);
    report(model, text);
    std::fprintf(stderr, "[launcher:save-import] failed source=\"%s\" target=\"%s\" reason=\"%s\"\n", source,
                 target, why);
  }
}

void launcher_clear_native_save(LauncherModel* model) {
  const char* save = launcher_native_save_path(model);
  // The path is tested for being empty only after this, so that an unchosen game still gets its
  // message.
  if (const char* busy = launcher_native_save_busy(model, save)) {
    report(model, busy);
    return;
  }
  if (!given(save)) return;
  char bak[LAUNCHER_IMPORT_PATH];
  int n = std::snprintf(bak, sizeof bak, "%s.bak", save);
  // A cut backup name could point at another file, so a name that does not fit ends the clear with
  // the save in place.
  if (n < 0 || (size_t)n >= sizeof bak) return;
  char text[LAUNCHER_IMPORT_PATH * 2 + 128];
  // The backup is written whole (temporary file, sync, rename) before the
  // save goes: a full disk leaves both as they were.
  if (!atomic_file_copy(save, bak)) {
    // No save exists, so there is nothing to clear and no message is needed.
    if (errno == ENOENT) return;
    // Kept because the formatting below may change errno before it is turned into text.
    const int err = errno;
    std::snprintf(text, sizeof text, "Could not clear the save: the backup %s could not be written (%s); the save was kept.",
                  bak, err == EINVAL ? "not a regular file" : std::strerror(err));
    report(model, text);
    return;
  }
  // The backup is complete by now, so a failed removal leaves the save in both places, and the
  // message names each.
  if (std::remove(save) != 0) {
    std::snprintf(text, sizeof text, "Could not clear the save: %s could not be removed (%s); it is also kept as %s.",
                  save, std::strerror(errno), bak);
    report(model, text);
  }
}

void launcher_load_password(LauncherModel* model) {
  if (!model) return;
  model->password_text[0] = 0;
  // The record path takes precedence. If it is set but its record is invalid, the password stays
  // empty and the alternative file is not tried.
  if (given(model->password_save_path)) {
    load_record(model);
  } else if (given(model->password_save_alt_path)) {
    char line[128];
    // The line is taken as it stands, without the digit and check tests that a record has to pass.
    if (launcher_read_first_line(model->password_save_alt_path, line, sizeof line))
      launcher_copy_text(model->password_text, sizeof model->password_text, line);
  }
}

void launcher_save_password(LauncherModel* model, const char* text) {
  if (!model) return;
  if (given(model->password_save_path)) {
    uint8_t digits[LAUNCHER_PASSWORD_DIGITS];
    // Text that does not parse returns before anything is written or reloaded, so both the file
    // and the shown password stay as they were.
    if (!given(text) || !parse_password(text, digits)) return;
    save_record(model, digits);
  } else if (given(model->password_save_alt_path)) {
    // A null text is stored as an empty line. The line end matches the reader, which takes just
    // the first line.
    std::string line = std::string(text ? text : "") + "\n";
    atomic_file_write(model->password_save_alt_path, line.data(), line.size());
  } else {
    return;
  }
  // The password is read back rather than copied from text, so the field shows what the file
  // really holds: after a failed write, the earlier password appears again.
  launcher_load_password(model);
}

}  // extern "C"
