// Starting this executable again (the in-game launcher's restart).
#include <spawn.h>
#include <stdio.h>
#include <string.h>

#include "host/base/host_paths.h"
#include "host/loop/host_main.h"

extern char** environ;

// argv holds the arguments without a program name, since the path fills args[0]; returns 1 once
// the child is started, without waiting for it.
extern "C" int host_relaunch(int argc, const char* const* argv) {
  char path[HOST_PATH_MAX];
  if (!exe_path(path, sizeof path, true)) {
    fprintf(stderr, "[relaunch] cannot determine this executable's path\n");
    return 0;
  }
  if (argc < 0 || argc > 32) {
    fprintf(stderr, "[relaunch] refusing %d arguments (at most 32)\n", argc);
    return 0;
  }
  // Room for the path, 32 arguments and the closing null: with argc 32 the null lands in args[33].
  char* args[34];
  args[0] = path;
  for (int i = 0; i < argc; ++i) args[i + 1] = (char*)argv[i];
  args[argc + 1] = nullptr;
  pid_t pid;
  // posix_spawn returns the error number itself, so strerror gets rc, not errno.
  const int rc = posix_spawn(&pid, path, nullptr, nullptr, args, environ);
  if (rc != 0) {
    fprintf(stderr, "[relaunch] posix_spawn(%s) failed: %s\n", path, strerror(rc));
    return 0;
  }
  return 1;
}
