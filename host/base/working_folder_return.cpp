// The working folder entered again by its path after its disk went away.
#include "host/base/working_folder_return.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
char g_seen[4096];
// The folder last stood in, so a move the process made itself is noted
// afresh rather than undone.
dev_t g_dev;
ino_t g_ino;

void note_stood(const struct stat& st) {
  g_dev = st.st_dev;
  g_ino = st.st_ino;
}

void note_seen(const struct stat& st) {
  if (char* cwd = realpath(".", nullptr)) {
    std::snprintf(g_seen, sizeof g_seen, "%s", cwd);
    std::free(cwd);
  }
  note_stood(st);
}
}  // namespace

extern "C" int working_folder_return(char* where, size_t where_size) {
  struct stat st;
  if (stat(".", &st) == 0) {
    if (!g_seen[0] || st.st_dev != g_dev || st.st_ino != g_ino) {
      note_seen(st);
    } else if (struct stat now; stat(g_seen, &now) == 0 && S_ISDIR(now.st_mode) &&
               (now.st_dev != st.st_dev || now.st_ino != st.st_ino) && chdir(g_seen) == 0) {
      // Still in the folder last stood in, but its path leads elsewhere:
      // the stick mounted again over the bare mount point entered while it
      // was away.
      note_stood(now);
      std::printf("[Launcher] The working folder '%s' is another folder now (its disk was mounted again): its files "
                  "there are used.\n",
                  g_seen);
    }
    if (where && where_size) std::snprintf(where, where_size, "%s", g_seen);
    return 0;
  }
  const int err = errno;
  if (where && where_size) std::snprintf(where, where_size, "%s", g_seen);
  // Entered again only where the same path leads to a folder that answers.
  if (g_seen[0] && chdir(g_seen) == 0 && stat(".", &st) == 0) {
    note_stood(st);
    std::printf("[Launcher] The working folder '%s' could not be looked at (%s) and is back: its files are used "
                "again.\n",
                g_seen, std::strerror(err));
    return 0;
  }
  return err;
}
