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
}  // namespace

extern "C" int working_folder_return(char* where, size_t where_size) {
  struct stat st;
  if (stat(".", &st) == 0) {
    if (!g_seen[0]) {
      if (char* cwd = realpath(".", nullptr)) {
        std::snprintf(g_seen, sizeof g_seen, "%s", cwd);
        std::free(cwd);
      }
    } else if (struct stat now; stat(g_seen, &now) == 0 && S_ISDIR(now.st_mode) &&
               (now.st_dev != st.st_dev || now.st_ino != st.st_ino) && chdir(g_seen) == 0) {
      // The path leads to another folder than the one stood in: the stick
      // mounted again over the bare mount point entered while it was away.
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
    std::printf("[Launcher] The working folder '%s' could not be looked at (%s) and is back: its files are used "
                "again.\n",
                g_seen, std::strerror(err));
    return 0;
  }
  return err;
}
