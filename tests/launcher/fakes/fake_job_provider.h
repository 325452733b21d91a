// A provider table for the mod commit job: every slot optional (offer()
// installs it), every call logged with the thread it ran on ("commit@main",
// "prepare_with_progress@worker"), slots that block on a latch until the
// test releases it, and slots that throw.
#pragma once

#include <stdint.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mods/contract/mod_provider.h"

// A gate a worker waits at until the test opens it.
struct Latch {
  void open();
  void wait();
  bool is_open();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

struct FakeJobProvider {
  enum Throw { kNoThrow, kThrowStd, kThrowInt };

  RecompLauncherCModProvider table{};
  // Results.
  int32_t commit_result = 1;
  int32_t status_result = 0;
  uintptr_t token = 1;
  int32_t progress_result = 1;
  std::string error_text;
  // Progress reports a slot with progress makes before it ends or blocks.
  std::vector<std::pair<const char*, float>> reports;
  std::vector<int32_t> report_answers;  // what report_progress answered
  std::map<std::string, Throw> throws;  // slot name -> what it throws ("x" for the standard one)
  std::set<std::string> blocking;       // slots that wait at the latch after their reports
  Latch entered;                        // opened when a blocking slot waits
  Latch release;
  // In place of release.wait() when set (the driver's latch is a pipe).
  std::function<void()> wait_override;

  FakeJobProvider();
  // "commit", "last_error", "prepare_status", "prepare_token",
  // "commit_with_progress", "prepare_with_progress"; "background" sets the
  // second flags word.
  FakeJobProvider& offer(const char* slot);
  std::vector<std::string> calls();
  void clear_calls();

  // Slot bodies (public for the table's trampolines).
  void enter(const char* slot);
  int32_t with_progress(const char* slot, RecompModProgressFn progress, void* user);

 private:
  std::thread::id main_ = std::this_thread::get_id();
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};
