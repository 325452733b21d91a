/*
 * Builds zenity or kdialog command lines, runs them and reduces the outcome to 1, 0 or -1. The
 * pick functions pass one lambda per program to run_in_tool_order, which picks the order and asks
 * a second program only after a -1. Both lambdas end in spawn_picker_tool, which cleans the
 * environment, runs the program and judges its exit code and output. g_next_step is shared state
 * set around each attempt so that a failure's log line can name what follows; nothing guards it,
 * so dialogs must run one at a time.
 */
#include "launcher/content/pickers/native_dialogs.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/base/helper_program.h"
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

// What follows a chooser that cannot be used: the other desktop chooser
// when the tool order asks it next, else the built-in browser.
const char* g_next_step = "falling back to the built-in browser";

// With both programs installed on a desktop that is not KDE-like, a zenity exit code of 5 logs
// "zenity exited 5; trying kdialog", then a dash and the detail if there is one.
void log_picker_fallback(const char* tool, const char* message, const char* detail) {
  const bool has_detail = detail && *detail;
  std::fprintf(stderr, "[launcher] file picker: %s %s; %s%s%s\n", tool, message && *message ? message : "is unusable",
               g_next_step, has_detail ? " \xE2\x80\x94 " : "", has_detail ? detail : "");
  std::fflush(stderr);
}

// Each prefix ends in "=", so only the exact variable matches: "GST_PLUGIN_PATH=" does not catch
// GST_PLUGIN_PATH_1_0.
bool dropped(const char* entry) {
  for (const char* prefix : kDroppedPrefixes)
    if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

// The child's environment: the launcher's without the dropped entries, plus
// the host's own library path when it handed one over.
struct ChildEnvironment {
  std::vector<std::string> texts;
  // Points into texts, so texts must not change once this is filled.
  std::vector<char*> list;
  // A finished build leaves at least the closing null, so an empty list means the build failed or
  // never ran.
  char** get() { return list.empty() ? environ : list.data(); }
  void build() {
    try {
      for (char** e = environ; e && *e; ++e)
        if (!dropped(*e)) texts.emplace_back(*e);
      const char* host = std::getenv("RECOMP_HOST_LD_LIBRARY_PATH");
      // The launcher's own LD_LIBRARY_PATH was dropped above, so this entry is the only one the
      // child sees.
      if (host && *host) texts.push_back(std::string("LD_LIBRARY_PATH=") + host);
      // A second pass, because texts may reallocate while it grows, and a short string keeps its
      // characters inside the object: pointers taken earlier would dangle.
      for (std::string& t : texts) list.push_back(t.data());
      list.push_back(nullptr);
    } catch (const std::bad_alloc&) {
      // Clearing also discards a half-filled list, which would lack its closing null.
      list.clear();  // out of memory: the launcher's environment as it is
    }
  }
};

// argv borrows its pointers from args, which must stay unchanged until the program has ended.
int run_tool(const std::vector<std::string>& args, char* out, size_t out_size) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return spawn_picker_tool(argv.data(), out, out_size);
}

// Tool order, the same for every dialog: kdialog first on a KDE-like
// desktop, else zenity, and kdialog last when zenity did not answer.
template <class Tool>
int run_then(const char* next, Tool tool) {
  g_next_step = next ? next : "falling back to the built-in browser";
  const int r = tool();
  // Put back so that a direct call of spawn_picker_tool does not log the step of an earlier
  // dialog.
  g_next_step = "falling back to the built-in browser";
  return r;
}

// With both installed, a KDE-like desktop asks kdialog then zenity, and another desktop zenity
// then kdialog. With one installed, only that one is asked; with none, the result is -1 and no
// program is started.
template <class Kdialog, class Zenity>
int run_in_tool_order(Kdialog kdialog, Zenity zenity) {
  const bool kde = desktop_prefers_kdialog();
  const bool has_k = find_on_path("kdialog");
  const bool has_z = find_on_path("zenity");
  if (kde && has_k) {
    const int r = run_then(has_z ? "trying zenity" : nullptr, kdialog);
    // A cancel (0) is an answer as much as a path is: going on would open a second dialog right
    // after the user closed the first.
    if (r == 0 || r == 1) return r;
    if (!has_z) return -1;
  }
  if (has_z) {
    const int r = run_then(!kde && has_k ? "trying kdialog" : nullptr, zenity);
    if (r == 0 || r == 1) return r;
  }
  // On a KDE-like desktop kdialog was either asked above or is not installed, so it is not asked
  // twice.
  if (kde || !has_k) return -1;
  return run_then(nullptr, kdialog);
}

const char* or_default(const char* title, const char* fallback) { return title && *title ? title : fallback; }

// The capacity includes the terminator: 640 keeps at most 639 bytes and cuts the rest silently. A
// format with a single %s ignores b.
std::string formatted(size_t capacity, const char* format, const char* a, const char* b = nullptr) {
  std::vector<char> buf(capacity);
  std::snprintf(buf.data(), capacity, format, a, b);
  return buf.data();
}

// Never empty: without a usable pattern the list is "*". It is cut at 255 bytes.
std::string pattern_list(const char* const* patterns, int count) {
  char list[256];
  join_filter_patterns(list, sizeof list, patterns, count);
  return list;
}

// zenity wants the name before the bar: "*.sfc" and "*.smc" named "SNES ROM" give
// "--file-filter=SNES ROM | *.sfc *.smc".
void zenity_filters(std::vector<std::string>* args, const char* const* patterns, int count,
                    const char* filter_name) {
  const std::string list = pattern_list(patterns, count);
  if (filter_name && *filter_name)
    args->push_back(formatted(768, "--file-filter=%s | %s", filter_name, list.c_str()));
  else
    args->push_back(formatted(768, "--file-filter=%s", list.c_str()));
  if (!patterns || count < 1) args->push_back("--file-filter=All files | *");
}

// The reverse of zenity's order, patterns first: "*.sfc *.smc | SNES ROM".
std::string kdialog_filter(const char* const* patterns, int count, const char* filter_name) {
  const std::string list = pattern_list(patterns, count);
  if (filter_name && *filter_name) return formatted(768, "%s | %s", list.c_str(), filter_name);
  return formatted(768, "%s", list.c_str());
}

// The filter and title arguments are shared by both modes; saving adds the overwrite question, so
// zenity asks it and this code does not.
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

// The start folder and the filter are positional, so "." has to stand before the filter; it starts
// the dialog in the working directory.
int kdialog_file(bool save, const char* title, const char* const* patterns, int count, const char* filter_name,
                 char* out, size_t out_size) {
  const std::vector<std::string> args = {"kdialog", save ? "--getsavefilename" : "--getopenfilename", ".",
                                         kdialog_filter(patterns, count, filter_name), "--title",
                                         formatted(512, "%s", or_default(title, save ? "Save file" : "Select file"))};
  return run_tool(args, out, out_size);
}

// The slash after the start makes zenity open inside that folder instead of selecting it in its
// parent; "." becomes "--filename=./".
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

// Tells a list that restricts something from one holding only null or empty entries, which
// pick_open_file_matching must not check against.
bool has_real_pattern(const char* const* patterns, int count) {
  for (int i = 0; patterns && i < count; ++i)
    if (patterns[i] && *patterns[i]) return true;
  return false;
}

// The extension of the last path component, dot included; a name without
// a dot has none and only a wildcard accepts it.
bool type_accepted(const char* path, const char* const* patterns, int count) {
  // Looking for the dot only after the last slash keeps a folder's dot out: "/a.b/rom" has no
  // extension, while "/roms/game.v2.SFC" has ".SFC".
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  const char* ext = std::strrchr(name, '.');
  for (int i = 0; i < count; ++i) {
    const char* p = patterns[i];
    if (!p) continue;
    if (std::strcmp(p, "*") == 0 || std::strcmp(p, "*.*") == 0) return true;
    // p + 1 skips the star and keeps the dot, so "*.sfc" accepts ".SFC". A pattern of another
    // form, such as "game*", accepts nothing here.
    if (ext && p[0] == '*' && p[1] == '.' && p[2] && strcasecmp(p + 1, ext) == 0) return true;
  }
  return false;
}

}  // namespace

bool find_on_path(const char* name) { return helper_on_path(name); }

// XDG_CURRENT_DESKTOP is read only when XDG_SESSION_DESKTOP is unset or empty. The words match
// anywhere in the value, so "plasmawayland" counts.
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
    // Counts the separating space too: "*.sfc" takes 5 bytes, a following "*.smc" takes 6, and
    // used becomes 11.
    const size_t need = (used ? 1 : 0) + std::strlen(p);
    std::snprintf(out + used, out_size - used, "%s%s", used ? " " : "", p);
    // snprintf has already written the cut text with its terminator. Stopping before used grows
    // past out_size keeps out_size - used from wrapping to a huge value.
    if (used + need >= out_size) break;  // cut at the end of the buffer
    used += need;
  }
  if (!out[0]) std::snprintf(out, out_size, "*");
}

// Only -1 lets run_in_tool_order try another program, so outcomes that should end the request
// return 0, even when an answer was refused.
int spawn_picker_tool(const char* const* argv, char* out, size_t out_size) {
  const char* tool = argv && argv[0] ? argv[0] : "(picker)";
  // Emptied first, so that a cancel or a failure never leaves an earlier path in the buffer.
  if (out && out_size) out[0] = 0;
  ChildEnvironment env;
  env.build();
  const HelperRun run = run_helper_program(argv, env.get());
  const char* detail = run.err.empty() ? nullptr : run.err.c_str();
  char message[64];
  switch (run.end) {
    case HELPER_NOT_STARTED:
      // For this end run.code is an errno value and run.step completes the sentence; for a killed
      // program the code is the signal number, and for an exited one its exit status.
      std::snprintf(message, sizeof message, "could not be %s", run.step);
      log_picker_fallback(tool, message, std::strerror(run.code));
      return -1;
    case HELPER_STOPPED:
      // The program is ending: nothing was chosen, and nothing opens next.
      std::fprintf(stderr, "[launcher] file picker: %s closed, as the launcher is ending\n", tool);
      std::fflush(stderr);
      return 0;
    case HELPER_KILLED:
      std::snprintf(message, sizeof message, "was killed by signal %d", run.code);
      log_picker_fallback(tool, message, detail);
      return -1;
    case HELPER_EXITED:
      break;
  }
  // Both programs exit with 1 on cancel, so this is not logged as a failure.
  if (run.code == 1) return 0;
  if (run.code != 0) {
    std::snprintf(message, sizeof message, "exited %d", run.code);
    log_picker_fallback(tool, message, detail);
    return -1;
  }
  const int answer = helper_answer_path(run.out.data(), run.out.size(), run.out_dropped, out, out_size);
  if (answer == -1) {
    log_picker_fallback(tool, "exited 0 without printing a path", detail);
  } else if (answer == -2) {
    // Either line alone names a file that was not chosen.
    std::fprintf(stderr, "[launcher] file picker: %s answered more than one line (a name with a line break); nothing "
                 "is opened\n", tool);
    std::fflush(stderr);
    show_warning_box("File chooser", helper_refused_answer_text(answer, 0).c_str());
    // 0 and not -1: the program worked, and the warning has already told the user.
    return 0;
  } else if (answer == 0) {
    // One byte of the buffer is for the terminator, so 4096 bytes hold a path of at most 4095.
    const size_t limit = out && out_size ? out_size - 1 : (size_t)4095;
    std::fprintf(stderr, "[launcher] file picker: %s printed a path longer than %zu bytes; ignored\n", tool, limit);
    std::fflush(stderr);
    // Said where the user looks, as the chooser's cancel would be silent.
    show_warning_box("File chooser", helper_refused_answer_text(answer, limit).c_str());
  }
  return answer;
}

// Judges output as spawn_picker_tool does, but without log lines or warning boxes; a refused
// answer of several lines (-2) becomes 0.
int read_picker_output(const char* captured, size_t size, bool dropped, char* out, size_t out_size) {
  const int answer = helper_answer_path(captured, size, dropped, out, out_size);
  return answer == -2 ? 0 : answer;
}

// The result is not checked against the patterns; pick_open_file_matching adds that. The lambdas
// capture by reference, which holds because they run before this returns.
int pick_open_file(const char* title, const char* const* patterns, int count, const char* filter_name, char* out,
                   size_t out_size) {
  return run_in_tool_order([&] { return kdialog_file(false, title, patterns, count, filter_name, out, out_size); },
                           [&] { return zenity_file(false, title, patterns, count, filter_name, out, out_size); });
}

int pick_open_file_matching(const char* title, const char* const* patterns, int count, const char* label, char* out,
                            size_t out_size) {
  if (!out || out_size == 0) return -1;
  // Needed although spawn_picker_tool clears the buffer too: with no program installed it is never
  // called.
  out[0] = 0;
  char description[512];
  // Two texts from the same patterns: description is for the warning below, name is the filter
  // line the dialog shows.
  describe_file_filters(patterns, count, description, sizeof description);
  char name[768];
  describe_file_filter_line(label, patterns, count, name, sizeof name);
  const int r = pick_open_file(title, patterns, count, name, out, out_size);
  if (r != 1) return r;
  // A list of only empty patterns was offered as "Any file": no check.
  if (!patterns || count < 1 || !has_real_pattern(patterns, count)) return 1;
  // Checked again here because a dialog's filter only limits what it lists. With only "*.sfc"
  // allowed, "/roms/a.zip" brings the warning and returns 0.
  if (type_accepted(out, patterns, count)) return 1;
  char text[640];
  std::snprintf(text, sizeof text,
                "This file type is not supported here.\nChoose a file with one of these extensions: %s", description);
  show_warning_box(or_default(title, "Select file"), text);
  // The refused path is wiped, so a caller that reads the buffer without testing the result finds
  // no path.
  out[0] = 0;
  return 0;
}

// The chosen name is returned as the program gave it: no type check, and no extension added.
int pick_save_file(const char* title, const char* const* patterns, int count, const char* label, char* out,
                   size_t out_size) {
  if (!out || out_size == 0) return -1;
  return run_in_tool_order([&] { return kdialog_file(true, title, patterns, count, label, out, out_size); },
                           [&] { return zenity_file(true, title, patterns, count, label, out, out_size); });
}

// A null or empty start becomes ".", the working directory.
int pick_folder_from(const char* title, const char* start_folder, char* out, size_t out_size) {
  if (!out || out_size == 0) return -1;
  const char* start = start_folder && *start_folder ? start_folder : ".";
  return run_in_tool_order([&] { return kdialog_select_folder(title, start, out, out_size); },
                           [&] { return zenity_select_folder(title, start, out, out_size); });
}

int pick_folder(const char* title, char* out, size_t out_size) { return pick_folder_from(title, nullptr, out, out_size); }

// Passes no patterns, so any file is accepted. Like the other _ok forms it turns both 0 and -1
// into false; a caller that must fall back after a failure needs the int version.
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
