// The start-up's graphical chooser: the desktop's choosers in turn until one
// answers. A cancel, or an answer that is no single path, ends the asking;
// a chooser that fails is named with how it failed, and what comes next.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/helper_program.h"
#include "host/base/host_log.h"
#include "host/base/rom_id.h"

namespace {

// Each takes exit status 1 for the user's cancel.
struct Chooser {
  const char* name;
  const char* const* argv;
};

void say_failed(const char* name, const char* how, const HelperRun& run, const char* next) {
  std::fprintf(stderr, "[Launcher] The file chooser %s %s%s%s; %s.\n", name, how, run.err.empty() ? "" : ": ",
               run.err.c_str(), next);
}

// A file was chosen and nothing starts: said where a player at no terminal
// looks, as the launcher's chooser says it. A stop signal that closed the
// box is handed on, so that the start ends as on one during the chooser.
void refused_in_a_box(int answer, size_t limit) {
  std::fflush(stderr);
  const int stop = host_notice_box(helper_refused_answer_text(answer, limit).c_str());
  if (stop > 0) raise(stop);
}

}  // namespace

bool rom_file_chooser(char* buf, size_t size) {
  const char* home = std::getenv("HOME");
  const std::string start = home && home[0] ? home : "/";
  const char* const zenity[] = {"zenity", "--file-selection", "--title=Select SNES ROM",
                                "--file-filter=SNES ROMs (.sfc .smc) | *.sfc *.smc *.SFC *.SMC",
                                "--file-filter=All files | *", nullptr};
  const char* const kdialog[] = {"kdialog", "--getopenfilename", start.c_str(), "*.sfc *.smc *.SFC *.SMC|SNES ROMs",
                                 nullptr};
  const char* const qarma[] = {"qarma", "--file-selection", "--title=Select SNES ROM", nullptr};
  const char* const osascript[] = {"osascript", "-e",
                                   "POSIX path of (choose file with prompt \"Select SNES ROM\")", nullptr};
  const Chooser choosers[] = {{"zenity", zenity}, {"kdialog", kdialog}, {"qarma", qarma}, {"osascript", osascript}};
  constexpr int kCount = sizeof choosers / sizeof choosers[0];
  if (!buf || size == 0) return false;
  buf[0] = 0;
  bool any_found = false;
  for (int i = 0; i < kCount; ++i) {
    const Chooser& c = choosers[i];
    if (!helper_on_path(c.name)) continue;
    any_found = true;
    std::string next = "no other chooser is installed";
    for (int j = i + 1; j < kCount; ++j)
      if (helper_on_path(choosers[j].name)) {
        next = std::string("trying ") + choosers[j].name;
        break;
      }
    std::fflush(stdout);
    std::fflush(stderr);
    const HelperRun run = run_helper_program(c.argv, nullptr);
    char how[64];
    switch (run.end) {
      case HELPER_NOT_STARTED:
        std::snprintf(how, sizeof how, "could not be %s (%s)", run.step, std::strerror(run.code));
        say_failed(c.name, how, run, next.c_str());
        continue;
      case HELPER_STOPPED:
        std::fprintf(stderr, "[Launcher] The file chooser %s closed, as the program is ending; no ROM chosen.\n",
                     c.name);
        return false;
      case HELPER_KILLED:
        std::snprintf(how, sizeof how, "was killed by signal %d", run.code);
        say_failed(c.name, how, run, next.c_str());
        continue;
      case HELPER_EXITED:
        break;
    }
    if (run.code == 1) {
      std::fprintf(stderr, "[Launcher] The file chooser %s was cancelled; no ROM chosen.\n", c.name);
      return false;
    }
    if (run.code != 0) {
      std::snprintf(how, sizeof how, "exited %d", run.code);
      say_failed(c.name, how, run, next.c_str());
      continue;
    }
    const int answer = helper_answer_path(run.out.data(), run.out.size(), run.out_dropped, buf, size);
    if (answer == 1) return true;
    if (answer == -2) {
      std::fprintf(stderr,
                   "[Launcher] The file chooser %s answered more than one line (a name with a line break); no ROM "
                   "chosen.\n",
                   c.name);
      refused_in_a_box(answer, size - 1);
      return false;
    }
    if (answer == 0) {
      std::fprintf(stderr, "[Launcher] The file chooser %s answered a path longer than %zu bytes; no ROM chosen.\n",
                   c.name, size - 1);
      refused_in_a_box(answer, size - 1);
      return false;
    }
    say_failed(c.name, "exited 0 without printing a path", run, next.c_str());
  }
  if (!any_found)
    std::fprintf(stderr,
                 "[Launcher] No ROM specified and no graphical file chooser found (install zenity or kdialog), "
                 "and no cached rom.cfg.\nPass the ROM path as the first argument.\n");
  else
    std::fprintf(stderr,
                 "[Launcher] No ROM specified, no graphical file chooser answered, and no cached rom.cfg.\nPass the "
                 "ROM path as the first argument.\n");
  return false;
}
