/* The built-in file browser's one process-wide state record (the browser
 * that runs when no desktop chooser does). Its drawing comes with the file
 * pickers; the record is shared so that the launcher's entry points can end
 * a browse. */
#ifndef QUILLON_LAUNCHER_CONTENT_BUILTIN_BROWSER_H
#define QUILLON_LAUNCHER_CONTENT_BUILTIN_BROWSER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BuiltinBrowserState {
  uint8_t open = 0;
  uint8_t inline_shown = 0;
  uint8_t focus_request = 0;
  int32_t mode = 0; /* 0 choose a file, 1 save as, 2 choose a folder */
  char title[96] = "Select file";
  char folder[1024] = "";
  char file_name[1024] = "";
  char hint[256] = "";
  uint8_t overwrite_pending = 0;
  std::vector<std::string> entries;
  std::string filter;
  std::function<void(const char* path)> completion;
};

BuiltinBrowserState& builtin_browser_state();

#endif
