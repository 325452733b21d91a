/*
 * Formats the line for a failed save, prints it through terminal_warn and keeps a copy in one
 * static buffer until the next line or a clear replaces it.
 */
#include "host/base/write_failure.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "host/base/host_paths.h"
#include "host/base/terminal.h"
#include "runtime/file/user_file.h"

namespace {

char g_last[1600];

}  // namespace

extern "C" {

void write_failure_tell(const char* fmt, ...) {
  // Built apart from g_last, so an argument may be the very pointer write_failure_last gave; text
  // past 1599 bytes is cut.
  char line[sizeof g_last];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  terminal_warn(stderr, "%s\n", line);
  std::snprintf(g_last, sizeof g_last, "%s", line);
}

void write_failure_tell_unread(const char* path) {
  const char* why = user_file_refusal(path);
  write_failure_tell("Settings cannot be saved: %s could not be read whole (%s), so it is left as it is", path,
                     why ? why : "it could not be read whole");
}

const char* write_failure_reason(const char* path, int status, int err) {
  // A null or absolute path never takes the folder's reason.
  const bool in_working_folder = path && path[0] != '/';
  if (!user_files_kept() && in_working_folder && status == USER_FILE_SYSTEM_ERROR && err == ENOENT &&
      user_folder_problem()[0])
    return user_folder_problem();
  return user_file_status_text((UserFileStatus)status, err);
}

const char* write_failure_last(void) {
  // The caller gets the buffer itself, so a later tell or clear changes the text it holds.
  return g_last;
}

void write_failure_clear(void) {
  g_last[0] = 0;
}

}  // extern "C"
