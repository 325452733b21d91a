#include "launcher/content/pickers/native_dialogs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "launcher/content/pickers/warning_box.h"

extern char** environ;

namespace {

// Entries a dialog program must not inherit: the launcher's own library and
// plug-in paths (a bundled run sets them for itself, and a desktop program
// loading the bundle's libraries breaks or misbehaves).
const char* const kDroppedPrefixes[28] = {
    "LD_LIBRARY_PATH=",      "LD_PRELOAD=",           "LD_AUDIT=",
    "GTK_PATH=",             "GTK_EXE_PREFIX=",       "GTK_DATA_PREFIX=",
    "GTK_IM_MODULE_FILE=",   "GDK_PIXBUF_MODULE_FILE=", "GDK_PIXBUF_MODULEDIR=",
    "GIO_MODULE_DIR=",       "GSETTINGS_SCHEMA_DIR=", "GST_PLUGIN_SYSTEM_PATH=",
    "GST_PLUGIN_SYSTEM_PATH_1_0=", "GST_PLUGIN_PATH=", "QT_PLUGIN_PATH=",
    "QML2_IMPORT_PATH=",     "QML_IMPORT_PATH=",      "FONTCONFIG_FILE=",
    "FONTCONFIG_PATH=",      "PYTHONHOME=",           "PYTHONPATH=",
    "PERLLIB=",              "PERL5LIB=",             "APPDIR=",
    "APPIMAGE=",             "ARGV0=",                "OWD=",
    "RECOMP_HOST_LD_LIBRARY_PATH="};

constexpr size_t kStdoutKeep = 4095;
constexpr size_t kStderrKeep = 511;

void log_picker_fallback(const char* tool, const char* message, const char* detail) {
  const bool has_detail = detail && *detail;
  std::fprintf(stderr, "[launcher] file picker: %s %s; falling back to the built-in browser%s%s\n", tool,
               message && *message ? message : "is unusable", has_detail ? " \xE2\x80\x94 " : "",
               has_detail ? detail : "");
  std::fflush(stderr);
}

bool dropped(const char* entry) {
  for (const char* prefix : kDroppedPrefixes)
    if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

// The child's environment: the launcher's without the dropped entries, plus
// the host's own library path when it handed one over.
struct ChildEnvironment {
  std::vector<std::string> texts;
  std::vector<char*> list;
  char** get() { return list.empty() ? environ : list.data(); }
  void build() {
    try {
      for (char** e = environ; e && *e; ++e)
        if (!dropped(*e)) texts.emplace_back(*e);
      const char* host = std::getenv("RECOMP_HOST_LD_LIBRARY_PATH");
      if (host && *host) texts.push_back(std::string("LD_LIBRARY_PATH=") + host);
      for (std::string& t : texts) list.push_back(t.data());
      list.push_back(nullptr);
    } catch (const std::bad_alloc&) {
      list.clear();  // out of memory: the launcher's environment as it is
    }
  }
};

void close_all(std::initializer_list<int> fds) {
  for (int fd : fds)
    if (fd >= 0) close(fd);
}

// Reads both pipes to their end; what goes beyond a buffer's limit is read
// and dropped (the flag says whether anything was).
void drain(int out_fd, int err_fd, std::string* out, bool* out_dropped, std::string* err) {
  struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* keep[2] = {out, err};
  const size_t limit[2] = {kStdoutKeep, kStderrKeep};
  bool over[2] = {false, false};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
      char chunk[1024];
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        const size_t room = limit[i] - keep[i]->size();
        const size_t take = (size_t)n < room ? (size_t)n : room;
        keep[i]->append(chunk, take);
        if (take < (size_t)n) over[i] = true;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        fds[i].fd = -1;
      }
    }
  }
  *out_dropped = over[0];
}

int run_tool(const std::vector<std::string>& args, char* out, size_t out_size) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return spawn_picker_tool(argv.data(), out, out_size);
}

// Tool order, the same for every dialog: kdialog first on a KDE-like
// desktop, else zenity, and kdialog last when zenity did not answer.
template <class Kdialog, class Zenity>
int run_in_tool_order(Kdialog kdialog, Zenity zenity) {
  const bool kde = desktop_prefers_kdialog();
  const bool has_k = find_on_path("kdialog");
  const bool has_z = find_on_path("zenity");
  if (kde && has_k) {
    const int r = kdialog();
    if (r == 0 || r == 1) return r;
    if (!has_z) return -1;
  }
  if (has_z) {
    const int r = zenity();
    if (r == 0 || r == 1) return r;
  }
  if (kde || !has_k) return -1;
  return kdialog();
}

const char* or_default(const char* title, const char* fallback) { return title && *title ? title : fallback; }

std::string formatted(size_t capacity, const char* format, const char* a, const char* b = nullptr) {
  std::vector<char> buf(capacity);
  std::snprintf(buf.data(), capacity, format, a, b);
  return buf.data();
}

std::string pattern_list(const char* const* patterns, int count) {
  char list[256];
  join_filter_patterns(list, sizeof list, patterns, count);
  return list;
}

void zenity_filters(std::vector<std::string>* args, const char* const* patterns, int count,
                    const char* filter_name) {
  const std::string list = pattern_list(patterns, count);
  if (filter_name && *filter_name)
    args->push_back(formatted(768, "--file-filter=%s | %s", filter_name, list.c_str()));
  else
    args->push_back(formatted(768, "--file-filter=%s", list.c_str()));
  if (!patterns || count < 1) args->push_back("--file-filter=All files | *");
}

std::string kdialog_filter(const char* const* patterns, int count, const char* filter_name) {
  const std::string list = pattern_list(patterns, count);
  if (filter_name && *filter_name) return formatted(768, "%s | %s", list.c_str(), filter_name);
  return formatted(768, "%s", list.c_str());
}

int zenity_file(bool save, const char* title, const char* const* patterns, int count, const char* filter_name,
                char* out, size_t out_size) {
  std::vector<std::string> args = {"zenity", "--file-selection"};
  if (save) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
  }
  args.push_back(formatted(640, "--title=%s", or_default(title, save ? "Save file" : "Select file")));
  zenity_filters(&args, patterns, count, filter_name);
  return run_tool(args, out, out_size);
}

int kdialog_file(bool save, const char* title, const char* const* patterns, int count, const char* filter_name,
                 char* out, size_t out_size) {
  const std::vector<std::string> args = {"kdialog", save ? "--getsavefilename" : "--getopenfilename", ".",
                                         kdialog_filter(patterns, count, filter_name), "--title",
                                         formatted(512, "%s", or_default(title, save ? "Save file" : "Select file"))};
  return run_tool(args, out, out_size);
}

int zenity_select_folder(const char* title, const char* start, char* out, size_t out_size) {
  const std::vector<std::string> args = {"zenity", "--file-selection", "--directory",
                                         formatted(640, "--title=%s", or_default(title, "Select folder")),
                                         formatted(4200, "--filename=%s/", start)};
  return run_tool(args, out, out_size);
}

int kdialog_select_folder(const char* title, const char* start, char* out, size_t out_size) {
  const std::vector<std::string> args = {"kdialog", "--getexistingdirectory", formatted(4096, "%s", start),
                                         "--title", formatted(512, "%s", or_default(title, "Select folder"))};
  return run_tool(args, out, out_size);
}

bool has_real_pattern(const char* const* patterns, int count) {
  for (int i = 0; patterns && i < count; ++i)
    if (patterns[i] && *patterns[i]) return true;
  return false;
}

// The extension of the last path component, dot included; a name without
// a dot has none and only a wildcard accepts it.
bool type_accepted(const char* path, const char* const* patterns, int count) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  const char* ext = std::strrchr(name, '.');
  for (int i = 0; i < count; ++i) {
    const char* p = patterns[i];
    if (!p) continue;
    if (std::strcmp(p, "*") == 0 || std::strcmp(p, "*.*") == 0) return true;
    if (ext && p[0] == '*' && p[1] == '.' && p[2] && strcasecmp(p + 1, ext) == 0) return true;
  }
  return false;
}

}  // namespace

bool find_on_path(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path || !name || !*name) return false;
  char dirs[4096];
  std::snprintf(dirs, sizeof dirs, "%s", path);
  char* save = nullptr;
  for (char* dir = strtok_r(dirs, ":", &save); dir; dir = strtok_r(nullptr, ":", &save)) {
    char candidate[512];
    const int n = std::snprintf(candidate, sizeof candidate, "%s/%s", dir, name);
    if (n <= 0 || (size_t)n >= sizeof candidate) continue;
    if (access(candidate, X_OK) == 0) return true;
  }
  return false;
}

bool desktop_prefers_kdialog() {
  const char* desktop = std::getenv("XDG_SESSION_DESKTOP");
  if (!desktop || !*desktop) desktop = std::getenv("XDG_CURRENT_DESKTOP");
  if (!desktop) return false;
  for (const char* word : {"kde", "plasma", "lxqt"})
    if (strcasestr(desktop, word)) return true;
  return false;
}

bool native_picker_available() { return find_on_path("zenity") || find_on_path("kdialog"); }

void join_filter_patterns(char* out, size_t out_size, const char* const* patterns, int count) {
  if (!out || out_size == 0) return;
  out[0] = 0;
  size_t used = 0;
  for (int i = 0; patterns && i < count; ++i) {
    const char* p = patterns[i];
    if (!p || !*p) continue;
    const size_t need = (used ? 1 : 0) + std::strlen(p);
    std::snprintf(out + used, out_size - used, "%s%s", used ? " " : "", p);
    if (used + need >= out_size) break;  // cut at the end of the buffer
    used += need;
  }
  if (!out[0]) std::snprintf(out, out_size, "*");
}

int spawn_picker_tool(const char* const* argv, char* out, size_t out_size) {
  const char* tool = argv && argv[0] ? argv[0] : "(picker)";
  if (out && out_size) out[0] = 0;
  if (!argv || !argv[0]) {
    log_picker_fallback(tool, "could not be started", std::strerror(EINVAL));
    return -1;
  }
  int o[2] = {-1, -1}, e[2] = {-1, -1};
  if (pipe2(o, O_CLOEXEC) != 0 || pipe2(e, O_CLOEXEC) != 0) {
    const int err = errno;
    close_all({o[0], o[1], e[0], e[1]});
    log_picker_fallback(tool, "could not be piped", std::strerror(err));
    return -1;
  }
  // Only the two pipe ends reach the child as its stdout and stderr: every
  // other descriptor of the launcher (the display connection, open files)
  // above 2 is closed there.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    close_all({o[0], o[1], e[0], e[1]});
    log_picker_fallback(tool, "could not be prepared", nullptr);
    return -1;
  }
  if (posix_spawn_file_actions_adddup2(&actions, o[1], 1) != 0 ||
      posix_spawn_file_actions_adddup2(&actions, e[1], 2) != 0 ||
      posix_spawn_file_actions_addclosefrom_np(&actions, 3) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    close_all({o[0], o[1], e[0], e[1]});
    log_picker_fallback(tool, "could not be prepared", nullptr);
    return -1;
  }
  ChildEnvironment env;
  env.build();
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), env.get());
  posix_spawn_file_actions_destroy(&actions);
  close_all({o[1], e[1]});
  if (started != 0) {
    close_all({o[0], e[0]});
    log_picker_fallback(tool, "could not be started", std::strerror(started));
    return -1;
  }
  std::string captured, errors;
  bool out_dropped = false;
  drain(o[0], e[0], &captured, &out_dropped, &errors);
  close_all({o[0], e[0]});
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno == EINTR) continue;
    log_picker_fallback(tool, "could not be waited on", std::strerror(errno));
    return -1;
  }
  while (!errors.empty() && std::strchr(" \t\r\n", errors.back())) errors.pop_back();
  const char* detail = errors.empty() ? nullptr : errors.c_str();
  char message[64];
  if (WIFSIGNALED(status)) {
    std::snprintf(message, sizeof message, "was killed by signal %d", WTERMSIG(status));
    log_picker_fallback(tool, message, detail);
    return -1;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 1) return 0;
  if (code != 0) {
    std::snprintf(message, sizeof message, "exited %d", code);
    log_picker_fallback(tool, message, detail);
    return -1;
  }
  const int answer = read_picker_output(captured.data(), captured.size(), out_dropped, out, out_size);
  if (answer < 0) {
    log_picker_fallback(tool, "exited 0 without printing a path", detail);
  } else if (answer == 0) {
    std::fprintf(stderr, "[launcher] file picker: %s printed a path longer than %zu bytes; ignored\n", tool,
                 out && out_size ? out_size - 1 : kStdoutKeep);
    std::fflush(stderr);
  }
  return answer;
}

int read_picker_output(const char* captured, size_t size, bool dropped, char* out, size_t out_size) {
  if (out && out_size) out[0] = 0;
  size_t end = 0;
  while (end < size && captured[end] != '\r' && captured[end] != '\n') ++end;
  const bool line_whole = end < size || !dropped;
  // A NUL inside the line would end the path early: no usable path.
  if ((end == 0 && line_whole) || std::memchr(captured, 0, end)) return -1;
  // A cut path names another file: refuse it rather than hand it on.
  if (!line_whole || (out && out_size && end >= out_size)) return 0;
  if (out && out_size) {
    std::memcpy(out, captured, end);
    out[end] = 0;
  }
  return 1;
}

int pick_open_file(const char* title, const char* const* patterns, int count, const char* filter_name, char* out,
                   size_t out_size) {
  return run_in_tool_order([&] { return kdialog_file(false, title, patterns, count, filter_name, out, out_size); },
                           [&] { return zenity_file(false, title, patterns, count, filter_name, out, out_size); });
}

int pick_open_file_matching(const char* title, const char* const* patterns, int count, const char* label, char* out,
                            size_t out_size) {
  if (!out || out_size == 0) return -1;
  out[0] = 0;
  char description[512];
  describe_file_filters(patterns, count, description, sizeof description);
  char name[768];
  describe_file_filter_line(label, patterns, count, name, sizeof name);
  const int r = pick_open_file(title, patterns, count, name, out, out_size);
  if (r != 1) return r;
  // A list of only empty patterns was offered as "Any file": no check.
  if (!patterns || count < 1 || !has_real_pattern(patterns, count)) return 1;
  if (type_accepted(out, patterns, count)) return 1;
  char text[640];
  std::snprintf(text, sizeof text,
                "This file type is not supported here.\nChoose a file with one of these extensions: %s", description);
  show_warning_box(or_default(title, "Select file"), text);
  out[0] = 0;
  return 0;
}

int pick_save_file(const char* title, const char* const* patterns, int count, const char* label, char* out,
                   size_t out_size) {
  if (!out || out_size == 0) return -1;
  return run_in_tool_order([&] { return kdialog_file(true, title, patterns, count, label, out, out_size); },
                           [&] { return zenity_file(true, title, patterns, count, label, out, out_size); });
}

int pick_folder_from(const char* title, const char* start_folder, char* out, size_t out_size) {
  if (!out || out_size == 0) return -1;
  const char* start = start_folder && *start_folder ? start_folder : ".";
  return run_in_tool_order([&] { return kdialog_select_folder(title, start, out, out_size); },
                           [&] { return zenity_select_folder(title, start, out, out_size); });
}

int pick_folder(const char* title, char* out, size_t out_size) { return pick_folder_from(title, nullptr, out, out_size); }

bool pick_game_file_ok(char* out, size_t out_size) {
  return out && pick_open_file("Select game file", nullptr, 0, nullptr, out, out_size) == 1;
}
bool pick_open_file_matching_ok(const char* title, const char* const* patterns, int count, const char* label,
                                char* out, size_t out_size) {
  return pick_open_file_matching(title, patterns, count, label, out, out_size) == 1;
}
bool pick_save_file_ok(const char* title, const char* const* patterns, int count, const char* label, char* out,
                       size_t out_size) {
  return pick_save_file(title, patterns, count, label, out, out_size) == 1;
}
bool pick_folder_ok(const char* title, const char* start_folder, char* out, size_t out_size) {
  return pick_folder_from(title, start_folder, out, out_size) == 1;
}
