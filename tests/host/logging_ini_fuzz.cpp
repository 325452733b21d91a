// libFuzzer target: arbitrary bytes as logging.ini beside the executable,
// read by session_log_open as start-up reads it. Standard output and error
// are files for the call, so nothing is redirected into a session log; the
// decision line must still name one of the two answers, and no log folder
// may appear.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/base/session_log.h"
#include "tests/fuzz_files.h"

namespace {

using namespace fuzz_files;

std::string g_ini, g_out, g_logs;
int g_saved_out = -1, g_saved_err = -1;

void seeds() {
  write_seeds({"# comment\n  Console = 1\n", "Console=0\n", "Console\t=\tyes\r\nConsole = 0\n"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    const std::string& dir = scratch_dir("logging_ini_fuzz");
    g_ini = dir + "/logging.ini";
    g_out = dir + "/output.txt";
    g_logs = dir + "/logs";
    if (setenv("APPIMAGE", (dir + "/game.AppImage").c_str(), 1) != 0) std::abort();
    unsetenv("QUILLON_LOG_CONSOLE");
    unsetenv("FUZZ_LOG_CONSOLE");
    g_saved_out = dup(1);
    g_saved_err = dup(2);
    if (g_saved_out < 0 || g_saved_err < 0) std::abort();
    seeds();
  }
  write_file(g_ini, std::string_view(reinterpret_cast<const char*>(data), size));
  const int out = open(g_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) std::abort();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(out, 1);
  dup2(out, 2);
  close(out);
  session_log_open("fuzz", "FUZZ");
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(g_saved_out, 1);
  dup2(g_saved_err, 2);
  const std::string said = read_file(g_out);
  if (said.find("; console=off\n") == std::string::npos && said.find("; console=enabled\n") == std::string::npos)
    std::abort();
  struct stat st;
  if (stat(g_logs.c_str(), &st) == 0) std::abort();
  return 0;
}
