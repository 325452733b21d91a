// Keyboard profiles (see keyboard_profiles.h).
#include "input/keyboard_profiles.h"
#include "host/base/host_keys.h"

#include <SDL3/SDL_keyboard.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/base/settings_text.h"
#include "host/base/utf8_text.h"
#include "input/ini_edit.h"
#include "input/model.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/folders.h"
#include "runtime/file/user_folder.h"
#include "runtime/checksum/checksum.h"

namespace {

// keyboard_profile_backend_ready allows at most 32 buttons and 2 keys each, so a key array of this
// size holds the keys of whatever backend passed it. Check readiness before filling one.
constexpr int kMaxKeys = 64;  // 32 buttons x 2 slots
constexpr size_t kMaxPath = 1024;
// A path from a kMaxPath buffer has at most 1023 characters; with ".tmp" added that makes 1027,
// which still fits under this bound.
constexpr size_t kMaxTempPath = 1031;
constexpr int kCachePlayers = 8;

// The last answer of keyboard_profile_match for one player, with everything it was worked out
// from. An empty name in a valid entry is an answer too: no profile matches.
struct MatchEntry {
  int32_t valid = 0, generation = 0;
  uint32_t hash = 0;
  char system[24] = "";
  char dir[kMaxPath] = "";
  char bind[kMaxPath] = "";
  char name[KEYBOARD_PROFILE_NAME_SIZE] = "";
};

// Indexed by player. The readiness check keeps player within 0 to 7, so it must come before an
// access.
MatchEntry g_cache[kCachePlayers];
// Save, load, rename and delete raise this number. A cache entry that carries another number
// counts as stale, so no entry needs clearing by hand.
int32_t g_generation = 0;
// While set, write_default takes its failure path with EIO.
bool g_fail_writes = false;
// Why the last directory lookup found no folder, and why the last save,
// rename, delete or load failed: lines for the page.
char g_dir_problem[3 * kMaxPath];
// Save, load, rename and delete empty this first. keyboard_profile_load also reads it afterwards:
// text here tells a failure that has a reason from a file that merely held nothing to apply.
char g_failure[3 * kMaxPath];

// The attribute lets the compiler check the arguments at each call against the format string.
void failed(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void failed(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(g_failure, sizeof g_failure, fmt, args);
  va_end(args);
}

// An operation on no folder at all fails for the lookup's reason.
int no_folder(const char* dir) {
  // The result is 1 for the failing case, so callers can join it with "or" to their other checks.
  if (dir && dir[0]) return 0;
  // The reason goes through "%s" because it can hold a folder's path, and a percent sign in that
  // must not be read as a format.
  failed("%s", g_dir_problem[0] ? g_dir_problem : "Profiles cannot be kept: there is no folder for them.");
  return 1;
}

bool is_snes(const KeyboardProfileBackend* b) { return b && b->system && std::strcmp(b->system, "snes") == 0; }

// Takes at most max bytes, and a null pointer gives an empty string. The cast matters: tolower is
// undefined for a negative char, which bytes beyond ASCII can be.
std::string lower(const char* s, size_t max) {
  std::string out;
  for (size_t i = 0; s && s[i] && i < max; i++) out.push_back((char)std::tolower((unsigned char)s[i]));
  return out;
}

// When one name begins the other, the shorter sorts first: "Pad" comes before "pad 2".
int compare_nocase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; i++) {
    const int ca = std::tolower((unsigned char)a[i]), cb = std::tolower((unsigned char)b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int key_count(const KeyboardProfileBackend* b) { return b->buttons * b->keys_per_button; }

// A button's keys lie side by side: with 2 keys per button, button 3 has its main key at index 6
// and its alternate at 7. default_keys and the file reader use the same order, which is what lets
// the arrays be compared as raw memory.
void current_keys(const KeyboardProfileBackend* b, const char* bind, int player, int32_t* keys) {
  for (int button = 0; button < b->buttons; button++)
    for (int slot = 0; slot < b->keys_per_button; slot++)
      keys[button * b->keys_per_button + slot] = b->get_key(b, bind, player, button, slot);
}

void default_keys(const KeyboardProfileBackend* b, int player, int32_t* keys) {
  for (int button = 0; button < b->buttons; button++)
    for (int slot = 0; slot < b->keys_per_button; slot++)
      keys[button * b->keys_per_button + slot] = b->default_key(b, player, button, slot);
}

// The backend's own answer comes first if it has one. Otherwise only the first key_count values
// are compared, since the rest of both arrays is never filled.
bool keys_default(const KeyboardProfileBackend* b, const char* bind, int player) {
  if (b->keys_are_default) return b->keys_are_default(b, bind, player) != 0;
  int32_t now[kMaxKeys], def[kMaxKeys];
  current_keys(b, bind, player, now);
  default_keys(b, player, def);
  return std::memcmp(now, def, sizeof(int32_t) * (size_t)key_count(b)) == 0;
}

bool reserved(const char* name) { return equal_nocase(name, "Default"); }

// On failure, blocked names the folder that stood in the way, and errno is read before anything
// else can change it.
bool make_dirs(const std::string& dir) {
  char blocked[kMaxPath];
  if (folders_make(dir.c_str(), 0755, blocked, sizeof blocked)) return true;
  failed("Profile not saved: the folder '%s' could not be made (%s).", blocked, std::strerror(errno));
  return false;
}

// The temporary file beside a profile being saved.
constexpr char kTempSuffix[] = ".tmp";

// Writes the player's current keys to the profile at path, through the
// temporary file.
bool write_default(const KeyboardProfileBackend* b, const char* bind, int player, const char* path) {
  // The whole text is built in memory first, so its full size is known when the file is opened.
  std::string out = std::string("# ") + b->system + " keyboard profile: one player's keys. The file name is the\n";
  out += "# profile's name. Values are SDL key names, which name a key by its\n";
  out += std::string("# place on the keyboard; \"None\" leaves an input unbound") +
         (b->keys_per_button == 2 ? "; a second name after a comma is the alternate key" : "") + ".\n";
  // The section is [player1] whichever player the keys come from. The reader falls back to that
  // section, so a profile saved by player 3 can be loaded by player 1 or player 5.
  out += "\n[player1]\n";
  char line[160];
  for (int button = 0; button < b->buttons; button++) {
    const int32_t k0 = b->get_key(b, bind, player, button, 0);
    const int32_t k1 = b->keys_per_button == 2 ? b->get_key(b, bind, player, button, 1) : 0;
    // An unbound alternate is left out of the line, and the reader takes a missing second name as
    // unbound, so the keys come back the same.
    if (k1 >= 1)
      std::snprintf(line, sizeof line, "%-9s = %s, %s\n", b->button_names[button], keyboard_profile_key_name(b, k0),
                    keyboard_profile_key_name(b, k1));
    else
      std::snprintf(line, sizeof line, "%-9s = %s\n", b->button_names[button], keyboard_profile_key_name(b, k0));
    out += line;
  }
  AtomicFileOptions options{};
  options.temp_suffix = kTempSuffix;
  options.permissions = 0644;
  AtomicFile* f = atomic_file_open_options(path, out.size(), &options);
  if (!f) return false;
  if (g_fail_writes || !atomic_file_append(f, out.data(), out.size())) {
    // The forced failure has no error of its own, and keyboard_profile_save prints errno as the
    // reason.
    if (g_fail_writes) errno = EIO;
    atomic_file_discard(f);
    return false;
  }
  return atomic_file_commit(f) != 0;
}

// Applies a profile file to the player: the backend's own reader, or the
// generic one and set_keys.
bool apply_file(const KeyboardProfileBackend* b, const char* bind, int player, const char* file) {
  // A backend's load_file both reads the file and sets the keys, so set_keys is not called after
  // it.
  if (b->load_file) return b->load_file(b, bind, player, file) != 0;
  int32_t keys[kMaxKeys];
  // The generic reader fills a local array, so a file it turns down leaves the player's keys as
  // they were.
  if (!read_keyboard_profile_file(b, player, file, keys)) return false;
  b->set_keys(b, bind, player, keys);
  return true;
}

bool file_equals_keys(const KeyboardProfileBackend* b, const char* bind, int player, const char* file,
                      const int32_t* keys) {
  // A backend with its own file format needs its own comparison here, because the generic reader
  // below knows only the [playerN] layout.
  if (b->file_matches) return b->file_matches(b, bind, player, file) != 0;
  int32_t read[kMaxKeys];
  if (!read_keyboard_profile_file(b, player, file, read)) return false;
  return std::memcmp(read, keys, sizeof(int32_t) * (size_t)key_count(b)) == 0;
}

// The stem is the name shown and compared. The file name is kept beside it because the extension
// may be spelt in another case, and a rebuilt path would then miss the file.
struct Listed {
  std::string stem, file;
};

// The profiles of a directory: at most 128, sorted ignoring case (byte
// order for ties).
std::vector<Listed> list_profiles(const char* dir) {
  std::vector<Listed> out;
  DIR* d = dir ? ::opendir(dir) : nullptr;
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    if (out.size() >= KEYBOARD_PROFILE_MAX_LISTED) continue;
    const std::string name = e->d_name;
    // The length test comes first: it keeps the pointer to the last four characters inside the
    // name, and drops a file called just ".ini".
    if (name.size() <= 4 || !equal_nocase(name.c_str() + name.size() - 4, ".ini")) continue;
    const std::string stem = name.substr(0, name.size() - 4);
    // A file whose name could not be saved from here is not listed. That includes "Default.ini",
    // whose check gives the reserved result, so the built-in entry has no double.
    if (keyboard_profile_name_check(stem.c_str()) != KEYBOARD_PROFILE_OK) continue;
    out.push_back({stem, name});
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) {
    const int c = compare_nocase(a.stem, b.stem);
    return c != 0 ? c < 0 : a.stem < b.stem;
  });
  return out;
}

// Eight sections of a few dozen short lines; far below this.
constexpr uint64_t kProfileLimit = 64 * 1024;

// Works in place: the result points into the caller's buffer, whose end is cut with a zero byte.
// The buffer must be writable and outlive the result; blank text gives "".
char* trim(char* s) {
  while (*s && std::isspace((unsigned char)*s)) s++;
  size_t n = std::strlen(s);
  while (n > 0 && std::isspace((unsigned char)s[n - 1])) s[--n] = 0;
  return s;
}

}  // namespace

extern "C" {

int keyboard_profile_backend_ready(const KeyboardProfileBackend* b, int player) {
  // These are the hooks used without a test elsewhere. The optional ones, such as load_file,
  // save_file and reset_keys, are tested where they are used.
  if (!b || !b->system || !b->get_key || !b->default_key || !b->set_keys || !b->button_names) return 0;
  if (b->buttons < 1 || b->buttons > 32 || (b->keys_per_button != 1 && b->keys_per_button != 2)) return 0;
  // The upper limit of 7 protects the arrays of eight, g_cache and the reader's sections, even if
  // a backend has more players.
  return player >= 0 && player <= 7 && player < b->players;
}

int keyboard_profile_name_check(const char* name) {
  if (!name) return KEYBOARD_PROFILE_INVALID_NAME;
  const size_t n = std::strlen(name);
  if (n < 1) return KEYBOARD_PROFILE_INVALID_NAME;
  size_t characters = 0;
  for (size_t i = 0; i < n; ++characters) {
    const unsigned char c = (unsigned char)name[i];
    if (c < 128) {
      // The set has no slash, so a name stays a single file inside the profile folder.
      if (!(std::isalnum(c) || std::strchr(" ()+-._", c))) return KEYBOARD_PROFILE_INVALID_NAME;
      ++i;
      continue;
    }
    // Beyond ASCII, a well-formed letter of any script: no C1 control, no
    // line or paragraph separator, byte order mark or noncharacter.
    const size_t length = utf8_character_length(name + i, n - i);
    if (length == 0) return KEYBOARD_PROFILE_INVALID_NAME;
    // The lead byte carries 5, 4 or 3 bits of the code point, by length, and each following byte
    // adds 6. For "é" (C3 A9), C3 gives 3, and 3 shifted by 6 with 29 hex added makes E9.
    uint32_t cp = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | ((unsigned char)name[i + k] & 0x3F);
    // The last test catches the two final code points of each plane, for example 1FFFE as well as
    // FFFE and FFFF.
    if (cp < 0xA0 || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF || (cp & 0xFFFE) == 0xFFFE)
      return KEYBOARD_PROFILE_INVALID_NAME;
    i += length;
  }
  // The limit counts characters, not bytes: "é" takes two bytes but counts once.
  if (characters > KEYBOARD_PROFILE_NAME_LETTERS) return KEYBOARD_PROFILE_INVALID_NAME;
  if (name[0] == ' ' || name[0] == '.' || name[n - 1] == '.' || name[n - 1] == ' ') return KEYBOARD_PROFILE_INVALID_NAME;
  // Windows keeps these names for devices, whatever extension follows, so only the part before the
  // first dot is compared: "Con.old" and "COM1" are refused, "console" passes.
  const char* dot = std::strchr(name, '.');
  const std::string stem = lower(name, dot ? (size_t)(dot - name) : n);
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return KEYBOARD_PROFILE_INVALID_NAME;
  if (stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
      std::isdigit((unsigned char)stem[3]))
    return KEYBOARD_PROFILE_INVALID_NAME;
  return reserved(name) ? KEYBOARD_PROFILE_RESERVED : KEYBOARD_PROFILE_OK;
}

// The first source that is set wins: the backend's own variable, then the shared one, then the
// per-user folder. An empty variable counts as unset, and out is "" whenever the result is 0.
int keyboard_profile_dir_for(const KeyboardProfileBackend* b, char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (!b || !b->system || !b->system[0]) return 0;
  std::string dir;
  const char* env = b->dir_env ? std::getenv(b->dir_env) : nullptr;
  const char* all = std::getenv("QUORVEX_KEYBOARD_PROFILES_DIR");
  if (env && env[0]) {
    // The backend's own variable names the final folder as it stands, while the shared one names a
    // root that gets a subfolder for each system.
    dir = env;
  } else if (all && all[0]) {
    dir = std::string(all) + "/" + b->system;
  } else {
    std::string rel = b->subdir && b->subdir[0] ? b->subdir : std::string("quorvex/keyboard-profiles/") + b->system;
    if (rel.size() > 299) rel.resize(299);
    // By the rules of every per-user folder: XDG_CONFIG_HOME and HOME only
    // as absolute paths, and only in a tree of this user's own (root with a
    // user's HOME keeps its profiles in its own home).
    char found[kMaxPath];
    UserFolderRefusal refused;
    // A refusal falls into three cases: no folder named at all, the profile folder itself in the
    // way (folder and blocker are the same), or a parent in the way. Paths are cut to 1400
    // characters so that even two of them leave room for the advice at the end of the line.
    if (!user_folder_path("XDG_CONFIG_HOME", ".config", rel.c_str(), found, sizeof found, &refused)) {
      // Each line gives the way to keep them: profiles go nowhere until then.
      if (!refused.folder[0])
        std::snprintf(g_dir_problem, sizeof g_dir_problem,
                      "Profiles cannot be kept: neither XDG_CONFIG_HOME nor HOME names a folder for them. To keep "
                      "them, set XDG_CONFIG_HOME to a folder of your own.");
      else if (std::strcmp(refused.folder, refused.blocker) == 0)
        std::snprintf(g_dir_problem, sizeof g_dir_problem, "Profiles cannot be kept: the profile folder '%.1400s' %s.",
                      refused.folder,
                      refused.err == ENOTDIR ? "is not a folder. To keep them, move that file away"
                                             : "belongs to another user. To keep them, remove that folder or make it yours");
      else
        std::snprintf(g_dir_problem, sizeof g_dir_problem,
                      "Profiles cannot be kept: the profile folder '%.1400s' would be made in '%.1400s', %s.", refused.folder,
                      refused.blocker,
                      refused.err == ENOTDIR ? "which is not a folder. To keep them, move that file away"
                                             : "a folder of another user. To keep them, set XDG_CONFIG_HOME to a folder of your own");
      return 0;
    }
    dir = found;
  }
  if (dir.size() >= size) return 0;
  // A lookup that succeeds drops the older reason, so no_folder cannot report one that no longer
  // holds.
  g_dir_problem[0] = 0;
  std::memcpy(out, dir.c_str(), dir.size() + 1);
  return 1;
}

// Points at the shared buffer, so the text changes with the next operation; copy it to keep it.
const char* keyboard_profile_failure(void) { return g_failure; }

int keyboard_profile_path(const char* dir, const char* name, char* out, size_t size) {
  if (!dir || !name || !out || size == 0) return 0;
  const int n = std::snprintf(out, size, "%s%c%s.ini", dir, '/', name);
  // snprintf returns the length it wanted, so a result of size or more means the path was cut. It
  // is emptied rather than left pointing at some other file.
  if (n < 0 || (size_t)n >= size) {
    out[0] = 0;
    return 0;
  }
  return 1;
}

// The caller's array must have room for KEYBOARD_PROFILE_MAX_LISTED names, because no capacity is
// passed.
int scan_keyboard_profiles(const char* dir, KeyboardProfileName* names) {
  if (!names) return 0;
  const std::vector<Listed> listed = list_profiles(dir);
  for (size_t i = 0; i < listed.size(); i++) copy_bounded(names[i], KEYBOARD_PROFILE_NAME_SIZE, listed[i].stem.c_str());
  return (int)listed.size();
}

// Ignores case, and the first match in sorted order wins. A null dir gives an empty list, so it
// never reaches the formatting below.
int find_keyboard_profile(const char* dir, const char* name, char* out, size_t size) {
  if (out && size) out[0] = 0;
  if (!name || !out || !size) return 0;
  for (const Listed& l : list_profiles(dir)) {
    if (!equal_nocase(l.stem.c_str(), name)) continue;
    // The file's own name: an extension spelt ".INI" stays as it is.
    const int n = std::snprintf(out, size, "%s%c%s", dir, '/', l.file.c_str());
    if (n < 0 || (size_t)n >= size) {
      out[0] = 0;
      return 0;
    }
    return 1;
  }
  return 0;
}

int keyboard_profile_names(const char* dir, KeyboardProfileName* out, int capacity) {
  if (!out || capacity <= 0) return 0;
  copy_bounded(out[0], KEYBOARD_PROFILE_NAME_SIZE, "Default");
  // Static because a full list of names is large for the stack.
  static KeyboardProfileName names[KEYBOARD_PROFILE_MAX_LISTED];
  const int n = scan_keyboard_profiles(dir, names);
  int filled = 1;
  for (int i = 0; i < n && filled < capacity; i++) copy_bounded(out[filled++], KEYBOARD_PROFILE_NAME_SIZE, names[i]);
  return filled;
}

int keyboard_profile_save(const KeyboardProfileBackend* b, const char* dir, const char* name, const char* bind,
                          int player, int replace) {
  g_failure[0] = 0;
  const int check = keyboard_profile_name_check(name);
  if (check) return check;
  if (!keyboard_profile_backend_ready(b, player) || no_folder(dir)) return KEYBOARD_PROFILE_FAILED;
  char path[kMaxPath];
  // An existing profile is replaced under its own spelling: saving "pad" over "Pad.ini" writes
  // "Pad.ini" and makes no second file.
  if (find_keyboard_profile(dir, name, path, sizeof path)) {
    if (!replace) return KEYBOARD_PROFILE_EXISTS;
  } else {
    if (!keyboard_profile_path(dir, name, path, sizeof path)) return KEYBOARD_PROFILE_FAILED;
    if (!make_dirs(dir)) return KEYBOARD_PROFILE_FAILED;
  }
  const std::string temp = std::string(path) + kTempSuffix;
  if (temp.size() > kMaxTempPath) return KEYBOARD_PROFILE_FAILED;
  bool saved;
  // Cleared so that the message below cannot show an error left by an earlier call. If the write
  // sets none, EIO stands in.
  errno = 0;
  if (!b->save_file) {
    saved = write_default(b, bind, player, path);
  } else if (b->save_file(b, bind, player, temp.c_str()) != 0) {
    // The backend writes only the temporary file; the profile's own path is touched after that
    // write has succeeded.
    saved = atomic_file_publish(temp.c_str(), path) != 0;
  } else {
    // Removing the temporary file may change errno, which the message still needs for the first
    // failure.
    const int err = errno;
    std::remove(temp.c_str());
    errno = err;
    saved = false;
  }
  if (!saved) {
    failed("Profile not saved: %s could not be written (%s).", path, std::strerror(errno ? errno : EIO));
    return KEYBOARD_PROFILE_FAILED;
  }
  g_generation++;
  return KEYBOARD_PROFILE_OK;
}

int keyboard_profile_load(const KeyboardProfileBackend* b, const char* dir, const char* name, const char* bind,
                          int player) {
  g_failure[0] = 0;
  if (!keyboard_profile_backend_ready(b, player)) return KEYBOARD_PROFILE_FAILED;
  // "Default" is no file: it means the backend's built-in keys, so it is handled before the name
  // check, which would refuse it.
  if (name && reserved(name)) {
    if (b->reset_keys) {
      b->reset_keys(b, bind, player);
    } else {
      int32_t keys[kMaxKeys];
      default_keys(b, player, keys);
      b->set_keys(b, bind, player, keys);
    }
    g_generation++;
    // Success is judged by reading the keys back, since neither way of resetting them reports a
    // result.
    return keys_default(b, bind, player) ? KEYBOARD_PROFILE_OK : KEYBOARD_PROFILE_FAILED;
  }
  if (keyboard_profile_name_check(name) != KEYBOARD_PROFILE_OK) return KEYBOARD_PROFILE_INVALID_NAME;
  char path[kMaxPath];
  if (!find_keyboard_profile(dir, name, path, sizeof path)) return KEYBOARD_PROFILE_MISSING;
  const bool applied = apply_file(b, bind, player, path);
  // Raised for a failed load too, so the next match is worked out anew.
  g_generation++;
  if (applied) return KEYBOARD_PROFILE_OK;
  // The generic reader gives a reason only when the text itself is refused. With none, the file
  // was missing its usable keys or could not be taken, which gets a result of its own.
  return g_failure[0] ? KEYBOARD_PROFILE_FAILED : KEYBOARD_PROFILE_NOT_APPLIED;
}

// Takes a file by path, so no profile name is checked, and returns 1 or 0 rather than a
// KEYBOARD_PROFILE result.
int keyboard_profile_load_path(const KeyboardProfileBackend* b, const char* bind, int player, const char* file) {
  if (!keyboard_profile_backend_ready(b, player) || !file || !file[0]) return 0;
  const bool applied = apply_file(b, bind, player, file);
  g_generation++;
  return applied ? 1 : 0;
}

int keyboard_profile_rename(const char* dir, const char* old_name, const char* new_name) {
  g_failure[0] = 0;
  if (old_name && reserved(old_name)) return KEYBOARD_PROFILE_RESERVED;
  const int check = keyboard_profile_name_check(new_name);
  if (check) return check;
  if (keyboard_profile_name_check(old_name) != KEYBOARD_PROFILE_OK) return KEYBOARD_PROFILE_INVALID_NAME;
  char old_path[kMaxPath], new_path[kMaxPath], other[kMaxPath];
  if (!find_keyboard_profile(dir, old_name, old_path, sizeof old_path)) return KEYBOARD_PROFILE_MISSING;
  // When the names differ only in case, the search would find the very file being renamed, so it
  // is skipped and "pad" can become "Pad".
  if (!equal_nocase(old_name, new_name) && find_keyboard_profile(dir, new_name, other, sizeof other))
    return KEYBOARD_PROFILE_EXISTS;
  if (!keyboard_profile_path(dir, new_name, new_path, sizeof new_path)) return KEYBOARD_PROFILE_FAILED;
  if (std::strcmp(old_path, new_path) == 0) return KEYBOARD_PROFILE_OK;
  const bool moved = std::rename(old_path, new_path) == 0;
  if (!moved) failed("Profile not renamed: %s could not be renamed (%s).", old_path, std::strerror(errno));
  g_generation++;
  return moved ? KEYBOARD_PROFILE_OK : KEYBOARD_PROFILE_FAILED;
}

int keyboard_profile_delete(const char* dir, const char* name) {
  g_failure[0] = 0;
  if (name && reserved(name)) return KEYBOARD_PROFILE_RESERVED;
  if (keyboard_profile_name_check(name) != KEYBOARD_PROFILE_OK) return KEYBOARD_PROFILE_INVALID_NAME;
  char path[kMaxPath];
  if (!find_keyboard_profile(dir, name, path, sizeof path)) return KEYBOARD_PROFILE_MISSING;
  const bool removed = std::remove(path) == 0;
  if (!removed) failed("Profile not deleted: %s could not be removed (%s).", path, std::strerror(errno));
  g_generation++;
  return removed ? KEYBOARD_PROFILE_OK : KEYBOARD_PROFILE_FAILED;
}

// Finds which profile the player's keys equal now. The keys are read and hashed at each call, but
// the folder is listed and its files read only when the cached answer no longer fits.
int keyboard_profile_match(const KeyboardProfileBackend* b, const char* dir, const char* bind, int player, char* out,
                           size_t size) {
  if (out && size) out[0] = 0;
  if (!keyboard_profile_backend_ready(b, player)) return 0;
  int32_t keys[kMaxKeys];
  current_keys(b, bind, player, keys);
  const uint32_t hash = keyboard_keys_hash(keys, key_count(b));
  MatchEntry& e = g_cache[player];
  const char* d = dir ? dir : "";
  const char* f = bind ? bind : "";
  const bool fresh = e.valid && e.generation == g_generation && e.hash == hash && std::strcmp(e.system, b->system) == 0 &&
                     std::strcmp(e.dir, d) == 0 && std::strcmp(e.bind, f) == 0;
  if (!fresh) {
    e = MatchEntry{};
    // The defaults are tried first, so a saved profile holding the same keys is reported as
    // "Default".
    if (keys_default(b, bind, player)) {
      copy_bounded(e.name, sizeof e.name, "Default");
    } else {
      for (const Listed& l : list_profiles(dir)) {
        // dir cannot be null here, because a null folder lists no profiles.
        const std::string path = std::string(dir) + "/" + l.file;
        if (path.size() < kMaxPath && file_equals_keys(b, bind, player, path.c_str(), keys)) {
          copy_bounded(e.name, sizeof e.name, l.stem.c_str());
          // With several equal profiles, the first in the sorted list gives the name.
          break;
        }
      }
    }
    e.valid = 1;
    e.generation = g_generation;
    e.hash = hash;
    copy_bounded(e.system, sizeof e.system, b->system);
    copy_bounded(e.dir, sizeof e.dir, d);
    copy_bounded(e.bind, sizeof e.bind, f);
  }
  if (out && size) copy_bounded(out, size, e.name);
  return e.name[0] ? 1 : 0;
}

// For profile files changed by another route than the functions here: the cache compares keys,
// folder and number, but does not look at the files.
void invalidate_keyboard_profile_matches(void) { g_generation++; }

const char* keyboard_profile_key_name(const KeyboardProfileBackend* b, int32_t code) {
  static const char* const kMouse[] = {"Mouse1", "Mouse2", "Mouse3", "Mouse4", "Mouse5"};
  // The code's distance from INPUT_KEY_MOUSE1 picks the name, so the table needs an entry for each
  // code up to INPUT_KEY_MAX.
  if (is_snes(b) && code >= INPUT_KEY_MOUSE1 && code <= INPUT_KEY_MAX) return kMouse[code - INPUT_KEY_MOUSE1];
  if (code >= 1 && code <= 511) {
    // "," would split the line's two keys, "#" start a comment.
    const char* name = SDL_GetScancodeName((SDL_Scancode)code);
    if (name && name[0]) return host_key_alias(name);
  }
  // Reads back as 0, since keyboard_profile_key_code finds no key called "None".
  return "None";
}

// Undoes keyboard_profile_key_name. SDL's names are tried first, then the mouse buttons, then
// short forms people type by hand; 0 means unbound and also covers a name nobody knows.
int32_t keyboard_profile_key_code(const KeyboardProfileBackend* b, const char* name) {
  if (!name || !name[0]) return 0;
  name = host_key_unalias(name);
  const SDL_Scancode sc = SDL_GetScancodeFromName(name);
  if (sc != SDL_SCANCODE_UNKNOWN) return (int32_t)sc;
  const std::string n = lower(name, 39);
  // "Mouse3" gives INPUT_KEY_MOUSE1 + 2. On other systems the name falls through and ends as 0.
  if (is_snes(b) && n.size() == 6 && n.compare(0, 5, "mouse") == 0 && n[5] >= '1' && n[5] <= '5')
    return INPUT_KEY_MOUSE1 + (n[5] - '1');
  static const struct {
    const char* alias;
    int32_t code;
  } kAliases[] = {{"enter", 40},  {"return", 40}, {"tab", 43},    {"space", 44},      {"lshift", 225},
                  {"rshift", 229}, {"lctrl", 224}, {"rctrl", 228}, {"lalt", 226},      {"ralt", 230},
                  {"backslash", 49}, {"escape", 41}, {"esc", 41},  {"backspace", 42}};
  for (const auto& a : kAliases)
    if (n == a.alias) return a.code;
  return 0;
}

int read_keyboard_profile_file(const KeyboardProfileBackend* b, int player, const char* file, int32_t* keys) {
  if (!keyboard_profile_backend_ready(b, player) || !file || !keys) return 0;
  // Read as config.ini is: a mark, any line end; UTF-16 named once.
  const SettingsText text = settings_text_read(file, kProfileLimit);
  if (text.status == SettingsTextStatus::refused) {
    if (text.first_refusal) std::fprintf(stderr, "[launcher] %s: %s; the profile is not read\n", file, text.why.c_str());
    // The page's line at every Load: the file holds keys it cannot read.
    failed("%s: %s; the profile is not read", file, text.why.c_str());
  }
  if (text.status != SettingsTextStatus::ok) return 0;
  const int per = b->keys_per_button, count = key_count(b);
  int32_t sections[8][kMaxKeys];
  bool present[8] = {};
  int lines[8] = {};
  // Each section starts from the defaults, so a button the file leaves out keeps its default key.
  // Sections beyond the backend's players borrow those of player 0, as the backend has none for
  // them.
  for (int s = 0; s < 8; s++) default_keys(b, s < b->players ? s : 0, sections[s]);
  int current = -1;
  for (const TextLine& text_line : text.lines) {
    // A copy, because the parsing below writes zero bytes into the line.
    std::string line = text_line.text;
    char* t = trim(line.data());
    if (!t[0] || t[0] == '#' || t[0] == ';') continue;
    if (t[0] == '[') {
      // Any header ends the section before it, so lines under an unknown one are skipped rather
      // than added to the last player.
      current = -1;
      // In "[player3]" the digit is at index 7, and strtol stops at the bracket. Numbers outside 1
      // to 8 leave no current section.
      if (std::strchr(t, ']') && std::strncmp(t + 1, "player", 6) == 0 && std::isdigit((unsigned char)t[7])) {
        const long n = std::strtol(t + 7, nullptr, 10);
        if (n >= 1 && n <= 8) {
          current = (int)n - 1;
          present[current] = true;
        }
      }
      continue;
    }
    char* eq = std::strchr(t, '=');
    if (!eq || current < 0) continue;
    *eq = 0;
    const char* key = trim(t);
    char* value = trim(eq + 1);
    char* alt = std::strchr(value, ',');
    // "Z, X" is split here into "Z" and " X"; each half is trimmed before its lookup.
    if (alt) *alt++ = 0;
    for (int button = 0; button < b->buttons; button++) {
      if (!equal_nocase(key, b->button_names[button])) continue;
      sections[current][button * per] = keyboard_profile_key_code(b, trim(value));
      // A line with one name clears the alternate instead of leaving its default, matching how
      // write_default leaves out an unbound one.
      if (per == 2) sections[current][button * per + 1] = alt ? keyboard_profile_key_code(b, trim(alt)) : 0;
      // Counts only lines that name a known button; a section without one is not used.
      lines[current]++;
      break;
    }
  }
  // The player's own section comes first, then [player1], which is where write_default puts its
  // keys.
  int used = player < 8 && present[player] ? player : present[0] ? 0 : -1;
  // Without this, a file that names no known button would load as the default keys. keys is left
  // untouched.
  if (used < 0 || lines[used] == 0) return 0;
  std::memcpy(keys, sections[used], sizeof(int32_t) * (size_t)count);
  return 1;
}

uint32_t keyboard_keys_hash(const int32_t* keys, int count) {
  std::vector<uint8_t> bytes;
  // Each key is fed in by shifts, lowest byte first, so the hash does not depend on the machine's
  // byte order: 260 gives 4, 1, 0, 0.
  for (int i = 0; i < count; i++)
    for (int k = 0; k < 4; k++) bytes.push_back((uint8_t)((uint32_t)keys[i] >> (8 * k)));
  return fnv1a32(bytes.data(), bytes.size());
}

void keyboard_profile_fail_writes_for_test(int on) { g_fail_writes = on != 0; }

}  // extern "C"
