// launcher-window.ini: the launcher window's size in logical units, beside
// config.ini, or in the working folder when config.ini's folder is not this
// user's to make files in.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/host_paths.h"
#include "host/base/settings_text.h"
#include "host/base/write_failure.h"
#include "launcher/shell/config_schema.h"
#include "runtime/file/user_file.h"

namespace {
constexpr int kMinDimension = 200;
constexpr int kMaxDimension = 16384;
constexpr char kWidthKey[] = "logical_width";
constexpr char kHeightKey[] = "logical_height";
// A comment and two numbers; far below this.
constexpr uint64_t kFileLimit = 64 * 1024;
// The window file is not made where a working folder would be declined for
// whose it is (root with --config naming a user's file). A folder of this
// user's that is missing or closed keeps it: its write names why it failed.
bool own_folder(const char* folder) {
  struct stat st;
  return stat(folder, &st) != 0 || !S_ISDIR(st.st_mode) || !working_folder_declined(folder);
}

}  // namespace

int parse_logical_dimension(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno == ERANGE || end == text || v < kMinDimension || v > kMaxDimension) return 0;
  for (; *end; ++end)
    if (*end != ' ' && *end != '\t' && *end != '\n' && *end != '\r') return 0;
  return static_cast<int>(v);
}

bool launcher_window_ini_path(const LauncherHostConfig* host, char* out, size_t size) {
  if (!out || size == 0) return false;
  const char* config = config_ini_file_path(host);
  // A device or FIFO named as the settings file says nothing of its folder
  // (/dev for /dev/null): no window size is kept beside it.
  const UserFileStatus settings = user_file_check(config);
  if (settings == USER_FILE_NOT_REGULAR || settings == USER_FILE_DIRECTORY) {
    out[0] = 0;
    return false;
  }
  const char* slash = std::strrchr(config, '/');
  const char* back = std::strrchr(config, '\\');
  if (back && (!slash || back > slash)) slash = back;
  int folder = slash ? static_cast<int>(slash - config + 1) : 0;
  if (folder > 0 && !own_folder(std::string(config, static_cast<size_t>(folder)).c_str())) {
    // The start settled in a folder of this user's; with none, no window
    // size is kept at all.
    if (!user_files_kept()) {
      out[0] = 0;
      return false;
    }
    folder = 0;
  }
  const int n = std::snprintf(out, size, "%.*slauncher-window.ini", folder, config);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

namespace {

// The key of a line, "" for none: blanks before '=' as config.ini has them;
// the key still starts the line.
std::string window_file_key(const std::string& line) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return "";
  std::string key = line.substr(0, eq);
  key.erase(key.find_last_not_of(" \t") + 1);
  return key;
}

// The sizes the file gives (each 0 when absent or invalid), and its text.
struct WindowFile {
  SettingsText text;
  int width = 0, height = 0;
};

WindowFile read_window_file(const char* path) {
  WindowFile f;
  // Read as config.ini is (a mark, any line end, blanks around '='), and
  // only as a regular file: a FIFO or a device in its place would keep the
  // window from opening.
  f.text = settings_text_read(path, kFileLimit);
  for (const TextLine& line : f.text.lines) {
    const size_t eq = line.text.find('=');
    const std::string key = window_file_key(line.text);
    if (key == kWidthKey) f.width = parse_logical_dimension(line.text.c_str() + eq + 1);
    else if (key == kHeightKey) f.height = parse_logical_dimension(line.text.c_str() + eq + 1);
  }
  return f;
}

bool sizes_taken(const WindowFile& f, int* width, int* height) {
  const bool taken = f.width != 0 && f.height != 0;
  if (width) *width = !taken ? LAUNCHER_WINDOW_DEFAULT_WIDTH : std::max(f.width, LAUNCHER_WINDOW_MIN_WIDTH);
  if (height) *height = !taken ? LAUNCHER_WINDOW_DEFAULT_HEIGHT : std::max(f.height, LAUNCHER_WINDOW_MIN_HEIGHT);
  return taken;
}

}  // namespace

bool launcher_window_ini_read(const char* path, int* width, int* height) {
  const WindowFile f = read_window_file(path);
  // Named once; the write below never replaces what was not read.
  if (f.text.status == SettingsTextStatus::refused && f.text.first_refusal)
    std::fprintf(stderr, "[launcher] %s: %s\n", path, f.text.why.c_str());
  return sizes_taken(f, width, height);
}

bool launcher_window_ini_write(const char* path, int width, int height) {
  if (!path || width < kMinDimension || width > kMaxDimension || height < kMinDimension || height > kMaxDimension)
    return false;
  const WindowFile f = read_window_file(path);
  // A file this program cannot read is the user's as it is (its read said so).
  if (f.text.status == SettingsTextStatus::refused) return false;
  // Nothing changed: the user's own text stays byte for byte.
  int was_width = 0, was_height = 0;
  if (sizes_taken(f, &was_width, &was_height) && was_width == width && was_height == height) return true;
  // The file's mark, line end and every line but the two sizes' (a note, a
  // key of a newer release), as config.ini's rewrite keeps them.
  const std::string eol = text_lines_end(f.text.lines);
  std::string out = f.text.mark ? "\xEF\xBB\xBF" : "";
  const std::string sizes[2][2] = {{kWidthKey, std::to_string(width)}, {kHeightKey, std::to_string(height)}};
  bool written[2] = {false, false};
  static const std::string kHeader = "# Launcher dimensions in logical UI units.";
  if (std::none_of(f.text.lines.begin(), f.text.lines.end(), [](const TextLine& l) { return l.text == kHeader; }))
    out += kHeader + eol;
  for (const TextLine& line : f.text.lines) {
    const std::string key = window_file_key(line.text);
    int which = -1;
    for (int k = 0; k < 2; ++k)
      if (key == sizes[k][0]) which = k;
    if (which < 0) {
      out += line.text + line.end;
      continue;
    }
    out += sizes[which][0] + "=" + sizes[which][1] + line.end;
    written[which] = true;
  }
  // A last line without an end gets one before the keys it lacked.
  if (!out.empty() && out.back() != '\n' && out.back() != '\r' && (!written[0] || !written[1])) out += eol;
  for (int k = 0; k < 2; ++k)
    if (!written[k]) out += sizes[k][0] + "=" + sizes[k][1] + eol;
  const UserFileStatus status = user_file_write(path, out.data(), out.size());
  if (status == USER_FILE_OK) return true;
  // Only the window's size is lost: the log says why, the player is spared.
  std::fprintf(stderr, "[launcher] Could not write %s (%s)\n", path, write_failure_reason(path, status, errno));
  return false;
}
