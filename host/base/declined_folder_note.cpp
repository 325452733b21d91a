#include "host/base/declined_folder_note.h"

#include <sys/statvfs.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/host_paths.h"

namespace {

struct Offered {
  std::string dir, why, files;
};

Offered g_offered[2];
int g_count = 0;
char g_note[3 * HOST_PATH_MAX];
// The settings file the run uses (--config), resolved: it is used, so a
// declined folder holding it does not count it among the unused.
std::string g_in_use_folder, g_in_use_name;

// files ("a, b, c") without name.
std::string without(const std::string& files, const std::string& name) {
  std::string out;
  size_t at = 0;
  while (at <= files.size()) {
    size_t end = files.find(", ", at);
    if (end == std::string::npos) end = files.size();
    const std::string one = files.substr(at, end - at);
    if (one != name && !one.empty()) out += (out.empty() ? "" : ", ") + one;
    at = end + 2;
  }
  return out;
}

constexpr const char* kReadOnly = "is on a read-only file system";

// A folder whose file system is mounted read-only (a locked stick): its
// files are this user's, yet nothing is written there.
bool read_only(const char* dir) {
  struct statvfs fs;
  return statvfs(dir, &fs) == 0 && (fs.f_flag & ST_RDONLY);
}

// How the files are taken back, for why the folder was declined.
std::string remedy(const Offered& o, const char* dest) {
  if (o.why == kReadOnly) return std::string("copy them to '") + dest + "'";
  const std::string move = std::string("move them to '") + dest + "'";
  if (o.why.rfind("is writable", 0) == 0) return "make the folder yours alone (chmod go-w '" + o.dir + "') or " + move;
  if (o.why.rfind("holds ", 0) == 0) {
    const std::string name = o.why.substr(6, o.why.size() - 6 - std::strlen(" of another user"));
    return "move " + name + ", which is another user's, out of the folder, or " + move;
  }
  return move;
}

}  // namespace

extern "C" {

void declined_folder_note_reset(void) {
  g_count = 0;
  g_note[0] = 0;
}

void declined_folder_note_settings_file(const char* path) {
  g_in_use_folder.clear();
  g_in_use_name.clear();
  char resolved[PATH_MAX];
  if (!path || !path[0] || !realpath(path, resolved)) return;
  const char* slash = std::strrchr(resolved, '/');
  if (!slash) return;
  g_in_use_name = slash + 1;
  g_in_use_folder.assign(resolved, slash == resolved ? 1 : (size_t)(slash - resolved));
}

void declined_folder_offer(const char* dir, const char* why) {
  if (!dir || !why || g_count == 2) return;
  const bool locked = read_only(dir);
  if (locked) why = kReadOnly;
  else if (!working_folder_declined(dir)) return;
  for (int i = 0; i < g_count; ++i)
    if (g_offered[i].dir == dir) return;
  char names[512];
  if (!folder_own_user_files(dir, names, sizeof names)) return;
  std::string files = names;
  char resolved[PATH_MAX];
  if (!g_in_use_name.empty() && realpath(dir, resolved) && g_in_use_folder == resolved)
    files = without(files, g_in_use_name);
  if (files.empty()) return;
  g_offered[g_count++] = {dir, why, files};
}

void declined_folder_note_settle(const char* dest) {
  g_note[0] = 0;
  for (int i = 0; i < g_count && dest && !g_note[0]; ++i) {
    const Offered& o = g_offered[i];
    if (o.dir == dest) continue;
    std::snprintf(g_note, sizeof g_note, "Your files in '%s' (%s) are not used: the folder %s. To use them, %s.",
                  o.dir.c_str(), o.files.c_str(), o.why.c_str(), remedy(o, dest).c_str());
  }
  g_count = 0;
  if (g_note[0]) std::printf("[Launcher] %s\n", g_note);
}

const char* declined_folder_note(void) { return g_note; }

}  // extern "C"
