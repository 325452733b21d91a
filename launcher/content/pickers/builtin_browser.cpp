/*
 * Keeps the shown request in one process-wide record and carries out what the browser's controls
 * do to it, without drawing. open_builtin_file_browser resets the record and picks the first
 * folder and perhaps a file name. From then on the folder text in the record is the only link
 * between steps: Up, Home and a pressed row rewrite it, and the next list_browser_folder call
 * reads it. browser_confirm either turns the record into a path or leaves a hint saying what is
 * wanted. File-system failures are taken as error codes and become a "no", a skipped entry or a
 * hint.
 */
#include "launcher/content/pickers/builtin_browser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "launcher/content/pickers/picker_helpers.h"
#include "launcher/record/launcher_model.h"
#include "launcher/ui/helpers_plain.h"

namespace fs = std::filesystem;

namespace {

// File-system queries that never throw: a failed query is a "no".
bool is_file(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}
bool is_folder(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}
std::string working_directory() {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return ec ? std::string() : cwd.string();
}

void set_text(char* out, size_t size, const std::string& text) { std::snprintf(out, size, "%s", text.c_str()); }

// A path is set whole or not at all: cut, it would name another folder or
// file. The hint then says why.
template <size_t N>
bool set_path(BuiltinBrowserState& s, char (&out)[N], const std::string& path) {
  // Strictly less, so that the closing null fits too. On refusal the old contents of the buffer
  // stay, and callers use the false result to leave related fields alone.
  if (path.size() < N) {
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
  }
  std::snprintf(s.hint, sizeof s.hint, "The path is too long: %zu bytes, at most %zu.", path.size(), N - 1);
  return false;
}

}  // namespace

BuiltinBrowserState& builtin_browser_state() {
  static BuiltinBrowserState state;
  return state;
}

// The answer may be a file or a folder, and HOME is returned without a look at the disk.
// open_builtin_file_browser therefore tests the result again and reduces a file to its folder.
std::string builtin_browser_start_candidate(const LauncherModel* model, const std::string& start_path) {
  if (!start_path.empty() && (is_file(start_path) || is_folder(start_path))) return start_path;
  if (model && model->game_image_path[0] && is_file(model->game_image_path)) return model->game_image_path;
  if (const char* appimage = std::getenv("RECOMP_APPIMAGE_PATH")) {
    const fs::path parent = fs::path(appimage).parent_path();
    std::error_code ec;
    if (!parent.empty() && fs::exists(parent, ec)) return parent.string();
  }
  if (const char* home = std::getenv("HOME")) return home;
  return working_directory();
}

void open_builtin_file_browser(LauncherModel* model, FilePickerRequest& request) {
  BuiltinBrowserState& s = builtin_browser_state();
  s = BuiltinBrowserState{};  // an earlier continuation goes uncalled
  s.open = 1;
  s.mode = (int32_t)request.kind;
  s.inline_shown = request.inline_in_wizard ? 1 : 0;
  s.patterns = std::move(request.patterns);
  std::vector<const char*> texts;
  // These pointers borrow from the strings in s.patterns, so the patterns have to be moved into
  // the record first and stay untouched until the filter line is written.
  for (const std::string& p : s.patterns) texts.push_back(p.c_str());
  char filter[768];
  describe_file_filter_line(request.filter_label.c_str(), texts.data(), (int)texts.size(), filter, sizeof filter);
  s.filter = filter;
  s.completion = std::move(request.on_result);
  const char* fallback = request.kind == FILE_PICKER_FOLDER ? "Select folder"
                         : request.kind == FILE_PICKER_SAVE ? "Save file"
                                                            : "Select file";
  set_text(s.title, sizeof s.title, request.title.empty() ? fallback : request.title);
  fs::path candidate = builtin_browser_start_candidate(model, request.start_path);
  if (is_file(candidate)) {
    // The request's own start file is offered; the fallback (the game
    // image) only to a picker whose filter takes it, not to a profile's.
    const bool asked = !request.start_path.empty() && candidate == fs::path(request.start_path);
    if (request.kind != FILE_PICKER_FOLDER && (asked || browser_name_matches(s.patterns, candidate)))
      set_path(s, s.file_name, candidate.string());
    candidate = candidate.parent_path();
  }
  // Covers a HOME that is no folder and a bare file name, whose parent path is empty.
  if (candidate.empty() || !is_folder(candidate)) candidate = working_directory();
  // If the candidate is too long for the buffer, the working directory is shown instead and the
  // hint about the length stays up.
  if (!set_path(s, s.folder, candidate.string())) set_path(s, s.folder, working_directory());
  s.focus_request = 1;
}

namespace {

// Patterns and name both lower-cased already.
bool lowered_name_matches(const std::vector<std::string>& patterns, const std::string& name) {
  // Only a leading star is a wildcard; the rest must equal the end of the name. "*.iso" compares
  // the last 4 characters, so "game.iso" passes. A star further in is taken literally, and "*.*"
  // also passes a name without a dot.
  if (patterns.empty()) return true;
  for (const std::string& p : patterns) {
    if (p.empty() || p == "*" || p == "*.*") return true;
    if (p[0] == '*') {
      const size_t rest = p.size() - 1;
      if (name.size() >= rest && name.compare(name.size() - rest, rest, p, 1, rest) == 0) return true;
    }
    if (p == name) return true;
  }
  return false;
}

// Done once per listing, so that a big folder does not lower-case the same patterns again for each
// entry.
std::vector<std::string> lowered(const std::vector<std::string>& patterns) {
  std::vector<std::string> out;
  out.reserve(patterns.size());
  for (const std::string& p : patterns) out.push_back(ascii_lower(p));
  return out;
}

}  // namespace

bool browser_name_matches(const std::vector<std::string>& patterns, const fs::path& path) {
  return lowered_name_matches(lowered(patterns), ascii_lower(path.filename().string()));
}

bool builtin_browser_matches_filters(const fs::path& path) {
  return browser_name_matches(builtin_browser_state().patterns, path);
}

void sort_browser_entries(std::vector<BrowserEntry>& entries) {
  // An entry may come with its path alone; name and key are filled in here before the comparison
  // relies on the key.
  for (BrowserEntry& e : entries) {
    if (e.name.empty()) e.name = fs::path(e.path).filename().string();
    if (e.key.empty()) e.key = ascii_lower(e.name);
  }
  std::sort(entries.begin(), entries.end(), [](const BrowserEntry& a, const BrowserEntry& b) {
    if (a.folder != b.folder) return a.folder;
    return a.key < b.key;
  });
}

std::vector<BrowserEntry> list_browser_folder(BuiltinBrowserState& s) {
  std::vector<BrowserEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(s.folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    if (!s.hint[0]) set_text(s.hint, sizeof s.hint, "Unable to open this folder.");
    return entries;
  }
  const bool folders_only = s.mode == FILE_PICKER_FOLDER;
  const std::vector<std::string> patterns = lowered(s.patterns);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;  // a listing that fails part-way keeps what it has
    const fs::directory_entry& e = *it;
    // The type the listing reports (no query); a link, or an entry of no
    // reported type, by the status of what it names.
    std::error_code type_ec;
    bool folder = false;
    // A link is judged by its target, so a link to a folder can be entered and is listed among the
    // folders.
    if (e.is_symlink(type_ec) && !type_ec) {
      const fs::file_status st = e.status(type_ec);
      folder = st.type() == fs::file_type::directory;
    } else if (!type_ec) {
      folder = e.is_directory(type_ec);
    }
    if (type_ec) continue;  // unreadable (a dangling link): left out
    if (folders_only && !folder) continue;
    const std::string& full = e.path().native();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string as
    // the name.
    std::string name = full.substr(full.rfind('/') + 1);
    std::string key = ascii_lower(name);
    // Folders skip the name filter, since otherwise "*.iso" would hide the way to files deeper
    // down.
    if (!folder && !lowered_name_matches(patterns, key)) continue;
    // full refers into the iterator's current entry, so its text is copied here before the
    // iterator moves on.
    entries.push_back({full, folder, std::move(name), std::move(key)});
  }
  sort_browser_entries(entries);
  return entries;
}

// The folder text is already in the record when this runs; only the hint is brought up to date,
// and the listing follows the text either way.
void browser_folder_entered(BuiltinBrowserState& s) {
  if (is_folder(s.folder))
    s.hint[0] = 0;
  else
    set_text(s.hint, sizeof s.hint, "That folder does not exist or cannot be opened.");
}

namespace {

// The folder absolute and without "." and ".." steps or a closing
// separator, so that its parent is the folder above it ("/a/b/.." is "/a",
// whose parent is "/").
fs::path plain_folder(const char* folder) {
  std::error_code ec;
  fs::path p = fs::absolute(folder, ec);
  if (ec) p = folder;
  p = p.lexically_normal();
  // Normalising "/a/b/" keeps the closing slash, and the parent of that would be "/a/b", the same
  // folder. Dropping it first makes Up lead to "/a". The root has no relative part and is left as
  // it is.
  if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();
  return p;
}

}  // namespace

// The parent of "/" is "/" again, so Up at the root stays there.
void browser_go_up(BuiltinBrowserState& s) {
  const fs::path parent = plain_folder(s.folder).parent_path();
  if (parent.empty()) return;
  s.hint[0] = 0;
  if (!set_path(s, s.folder, parent.string())) return;
  // The name picked or typed belonged to the folder just left. It is cleared only after the new
  // folder has been stored, so a refused path changes nothing but the hint.
  s.file_name[0] = 0;
}

void browser_go_home(BuiltinBrowserState& s) {
  const char* home = std::getenv("HOME");
  if (!home) return;
  s.hint[0] = 0;
  if (!set_path(s, s.folder, home)) return;
  s.file_name[0] = 0;
}

// A pressed file only fills the name field with its full path; the request finishes through
// browser_confirm.
void browser_pick_entry(BuiltinBrowserState& s, const BrowserEntry& entry) {
  s.hint[0] = 0;
  if (entry.folder) {
    if (set_path(s, s.folder, entry.path)) s.file_name[0] = 0;
  } else {
    set_path(s, s.file_name, entry.path);
  }
}

const char* browser_confirm_label(const BuiltinBrowserState& s) {
  if (s.mode == FILE_PICKER_FOLDER) return "Use this folder";
  if (s.mode == FILE_PICKER_SAVE) return s.overwrite_pending ? "Overwrite" : "Save here";
  return "Use selected file";
}

// The output path is written only when the answer is true. A false answer keeps the browser open
// for another try.
bool browser_confirm(BuiltinBrowserState& s, std::string* path) {
  if (s.mode == FILE_PICKER_FOLDER) {
    if (is_folder(s.folder)) {
      *path = s.folder;
      return true;
    }
    set_text(s.hint, sizeof s.hint, "Open an existing folder first.");
    return false;
  }
  fs::path target = s.file_name;
  // A typed name means a file of the listed folder, as the list shows it.
  if (!target.empty() && !target.has_root_directory()) target = fs::path(s.folder) / target;
  if (s.mode == FILE_PICKER_SAVE) {
    // A text ending in a slash, such as "saves/", names a folder and has no file name part.
    if (target.empty() || !target.has_filename()) {
      set_text(s.hint, sizeof s.hint, "Type a file name to save as.");
      return false;
    }
    fs::path parent = target.parent_path();
    if (parent.empty()) parent = s.folder;
    // The parent is not created. With "/data" listed, typing "sub/out.bin" gives
    // "/data/sub/out.bin", which needs an existing "/data/sub".
    if (!is_folder(parent)) {
      set_text(s.hint, sizeof s.hint, "That folder does not exist.");
      return false;
    }
    std::error_code ec;
    if (!fs::exists(fs::status(target, ec)) || s.overwrite_pending) {
      *path = target.string();
      return true;
    }
    s.overwrite_pending = 1;
    set_text(s.hint, sizeof s.hint, "That file already exists. Press Overwrite to replace it.");
    return false;
  }
  // A typed name must pass the filter just as a listed one does; a save target is not held to it.
  if (is_file(target) && builtin_browser_matches_filters(target)) {
    *path = target.string();
    return true;
  }
  if (!s.filter.empty())
    std::snprintf(s.hint, sizeof s.hint, "Select an existing file matching: %s", s.filter.c_str());
  else
    set_text(s.hint, sizeof s.hint, "Select an existing file of the right type.");
  return false;
}
