// SDL's message box as the program shows it (through the fatal dialog, in
// a process of its own), shown again and again while other threads
// allocate, as the launcher's window and the game's threads do: every box
// appears, is answered or closed, and a stop signal still ends the last.
// A box forked from this process would now and then never appear; every
// box must appear, in order, and close only when answered.
#include "host/base/box_process.h"

#include <gtest/gtest.h>

#include <link.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/base/fatal_dialog.h"
#include "tests/gpu/x_user.h"
#include "tests/gpu/x_windows.h"
#include "tests/gpu/xvfb_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBoxes = 40;

// Run with this set (by the loader test below), the program shows one box
// before its tests, as the host does at a fatal error before its window.
constexpr const char* kOneBoxVar = "BOX_PROCESS_TEST_ONE_BOX";
const bool g_one_box_shown = [] {
  if (!std::getenv(kOneBoxVar)) return false;
  box_process_show(SDL_MESSAGEBOX_ERROR, "box-process-test loader", "a box", nullptr);
  _exit(0);
}();

// The dynamic loader this program names (PT_INTERP of the first object,
// the program itself).
std::string program_loader() {
  std::string out;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* p) {
        for (int k = 0; k < info->dlpi_phnum; ++k)
          if (info->dlpi_phdr[k].p_type == PT_INTERP)
            *(std::string*)p = (const char*)(info->dlpi_addr + info->dlpi_phdr[k].p_vaddr);
        return 1;
      },
      &out);
  return out;
}

// Each box's own title; the last one is ended by a stop signal.
std::string title(int i) { return i < kBoxes ? "box-process-test " + std::to_string(i) : "box-process-test last"; }

void program_box(const char* title, const char* message) {
  box_process_show(SDL_MESSAGEBOX_ERROR, title, message, nullptr);
}

// What the launcher's window and the game's threads do meanwhile.
void* churn(void*) {
  std::vector<void*> kept(64, nullptr);
  unsigned r = (unsigned)(uintptr_t)&kept;
  for (;;) {
    r = r * 1103515245u + 12345u;
    const size_t i = (r >> 8) % kept.size();
    free(kept[i]);
    kept[i] = malloc(16 + (r >> 16) % 1024);
  }
  return nullptr;
}

// The box up on the display: its window and title, 0 when none is.
std::pair<unsigned long, std::string> box_up(const std::string& display) {
  for (const XWindowSeen& w : x_named_windows(display))
    if (w.net_wm_name.rfind("box-process-test ", 0) == 0) return {w.id, w.net_wm_name};
  return {0, ""};
}

// Known by its title: the server gives the next box's window the id the
// last one had (its client's slot is free again).
bool gone_within(const std::string& display, const std::string& name, std::chrono::milliseconds limit) {
  for (const auto end = Clock::now() + limit; Clock::now() < end;) {
    if (box_up(display).second != name) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// What the command lines of the program's children hold, which any user
// of the machine can read.
std::string children_command_lines(pid_t parent) {
  std::string out;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    long ppid = 0;
    char state = 0;
    if (close == std::string::npos || std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &ppid) != 2 ||
        ppid != parent)
      continue;
    std::ifstream cmdline(e.path() / "cmdline");
    out.append((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    out += '\n';
  }
  return out;
}

// A screen of its own, and the program forked onto it.
class BoxProcess : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(x.start("640x480x24", &why)) << why;
    // A desktop always has a client (its window manager); without one the
    // server resets each time a box's process leaves, and the next box's
    // connection, made meanwhile, fails.
    session_ = std::make_unique<XQuietConnection>(x.display().c_str());
    ASSERT_NE(session_->get(), nullptr);
  }
  // 0 in the program, which shows its boxes on this screen.
  pid_t fork_program() {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) setenv("DISPLAY", x.display().c_str(), 1);
    return pid;
  }
  XvfbServer x;

 private:
  std::unique_ptr<XQuietConnection> session_;
};

TEST_F(BoxProcess, EveryBoxAppearsWhileOtherThreadsAllocateAndASignalEndsTheLast) {
  const pid_t program = fork_program();
  ASSERT_GE(program, 0);
  if (program == 0) {
    for (int i = 0; i < 3; ++i) {
      pthread_t t;
      pthread_create(&t, nullptr, churn, nullptr);
    }
    for (int i = 0; i < kBoxes; ++i)
      if (fatal_dialog_show(program_box, title(i).c_str(), "a box", 1) != 0) _exit(2);
    _exit(fatal_dialog_show(program_box, title(kBoxes).c_str(), "the last box", 1) == SIGTERM ? 0 : 3);
  }
  // Each box, in turn, is answered with its button's key or closed as a
  // window manager does, until the last. A box that does not appear while
  // the program waits on it is one that hangs (given time a loaded
  // machine may need); another box in its place, or none while the program
  // has ended, is one that closed without being touched.
  int handled = 0;
  bool signalled = false;
  std::string fault;
  int status = 0;
  bool ended = false;
  while (fault.empty() && !signalled) {
    const std::string expected = title(handled);
    unsigned long id = 0;
    for (const auto end = Clock::now() + std::chrono::seconds(60); !id && fault.empty();) {
      const auto [up, name] = box_up(x.display());
      if (up && name == expected)
        id = up;
      else if (up)
        fault = expected + " was never shown, " + name + " was";
      else if (waitpid(program, &status, WNOHANG) == program)
        ended = true, fault = "the program ended before showing " + expected;
      else if (Clock::now() > end)
        fault = expected + " never appeared (hung)";
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!id) break;
    if (handled == 0) {
      const std::string lines = children_command_lines(program);
      EXPECT_NE(lines.find("--quillon-box-process"), std::string::npos) << lines;
      EXPECT_EQ(lines.find("box-process-test"), std::string::npos) << "the box's text on a command line: " << lines;
    }
    if (handled == kBoxes) {
      const auto sent = Clock::now();
      kill(program, SIGTERM);
      EXPECT_TRUE(gone_within(x.display(), expected, std::chrono::seconds(2))) << "the stop signal left the box up";
      EXPECT_LT(Clock::now() - sent, std::chrono::seconds(2));
      signalled = true;
      break;
    }
    if (handled % 2 == 0)
      EXPECT_TRUE(x_press_key(x.display(), id, "Return"));
    else
      EXPECT_TRUE(x_close_window(x.display(), id));
    if (!gone_within(x.display(), expected, std::chrono::seconds(30))) fault = expected + " stayed after its answer";
    ++handled;
  }
  if (!ended && !signalled) kill(program, SIGKILL);
  if (!ended) waitpid(program, &status, 0);
  std::printf("boxes answered or closed: %d of %d, the last ended by SIGTERM: %s\n", handled, kBoxes,
              signalled ? "yes" : "no");
  EXPECT_EQ(fault, "");
  EXPECT_TRUE(signalled);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Run through the dynamic loader (as from a mount that allows no
// programs), /proc/self/exe is the loader, which refuses the box's
// arguments: the box is then shown by the program itself.
TEST_F(BoxProcess, ShownWhenTheProgramRunsThroughTheLoader) {
  const std::string loader = program_loader();
  if (loader.empty() || access(loader.c_str(), X_OK) != 0) GTEST_SKIP() << "no dynamic loader named";
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  const pid_t program = fork_program();
  ASSERT_GE(program, 0);
  if (program == 0) {
    setenv(kOneBoxVar, "1", 1);
    execl(loader.c_str(), loader.c_str(), self, (char*)nullptr);
    _exit(127);
  }
  unsigned long id = 0;
  int status = 0;
  bool ended = false;
  for (const auto end = Clock::now() + std::chrono::seconds(60); !id && !ended && Clock::now() < end;) {
    const auto [up, name] = box_up(x.display());
    if (up && name == "box-process-test loader")
      id = up;
    else if (waitpid(program, &status, WNOHANG) == program)
      ended = true;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(id, 0u) << (ended ? "the program ended without its box" : "no box appeared");
  if (id) {
    EXPECT_TRUE(x_press_key(x.display(), id, "Return"));
    EXPECT_TRUE(gone_within(x.display(), "box-process-test loader", std::chrono::seconds(30)));
  }
  if (!ended) {
    for (const auto end = Clock::now() + std::chrono::seconds(30); !ended && Clock::now() < end;)
      if (waitpid(program, &status, WNOHANG) == program)
        ended = true;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended) kill(program, SIGKILL), waitpid(program, &status, 0);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
