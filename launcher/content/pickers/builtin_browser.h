/* The launcher's own file and folder browser, drawn with Dear ImGui when no
 * desktop chooser answers a request. One request at a time lives in the
 * process-wide state record; the listing is built anew every frame. The
 * parts here have no ImGui: the draw functions (builtin_browser_draw.h)
 * only call them. Launcher thread only. */
#ifndef QUILLON_LAUNCHER_CONTENT_BUILTIN_BROWSER_H
#define QUILLON_LAUNCHER_CONTENT_BUILTIN_BROWSER_H

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/content/pickers/file_picker.h"

struct LauncherModel;

struct BuiltinBrowserState {
  uint8_t open = 0;
  uint8_t inline_shown = 0;  /* drawn inside the setup wizard's modal */
  uint8_t focus_request = 0; /* focus the file-name field when next drawn */
  int32_t mode = 0;          /* FilePickerKind: 0 choose a file, 1 save as, 2 choose a folder */
  char title[96] = "Select file";
  char folder[PATH_MAX] = "";    /* the listed folder */
  char file_name[PATH_MAX] = ""; /* a full path picked from the list, or what the user typed */
  char hint[256] = "";       /* the status message, empty when none */
  uint8_t overwrite_pending = 0; /* the next save confirm writes over an existing file */
  std::vector<std::string> patterns;
  std::string filter;        /* the patterns as the user reads them */
  std::function<void(const char* path)> completion;
};

BuiltinBrowserState& builtin_browser_state();

/* Shows the request, replacing (and dropping uncalled) any earlier one;
 * moves the patterns and the continuation out of it. Model may be null. */
void open_builtin_file_browser(LauncherModel* model, FilePickerRequest& request);

/* The first start candidate that exists: the request's start path (a file
 * or folder), the model's game image, the folder of RECOMP_APPIMAGE_PATH,
 * HOME, the working directory. */
std::string builtin_browser_start_candidate(const LauncherModel* model, const std::string& start_path);

/* The name filter of the shown request; no patterns let every name pass. */
bool builtin_browser_matches_filters(const std::filesystem::path& path);
bool browser_name_matches(const std::vector<std::string>& patterns, const std::filesystem::path& path);

struct BrowserEntry {
  std::string path; /* the full path */
  bool folder = false;
  std::string name; /* the file name */
  std::string key;  /* the file name lower-cased, the sort key */
};

/* The listed folder: folders first, then the files that pass the filter
 * (folders only for a folder request), each group by lower-cased name. A
 * folder that cannot be opened lists nothing and, unless a message is
 * shown, says so. */
std::vector<BrowserEntry> list_browser_folder(BuiltinBrowserState& state);
void sort_browser_entries(std::vector<BrowserEntry>& entries);

/* The browser's buttons and fields, as the draw calls them. */
void browser_folder_entered(BuiltinBrowserState& state);
void browser_go_up(BuiltinBrowserState& state);
void browser_go_home(BuiltinBrowserState& state);
void browser_pick_entry(BuiltinBrowserState& state, const BrowserEntry& entry);
/* The confirm button: true with the chosen path when the browser should
 * finish, else false with the state's message set. */
bool browser_confirm(BuiltinBrowserState& state, std::string* path);
/* The confirm button's label for the shown request. */
const char* browser_confirm_label(const BuiltinBrowserState& state);

#endif
