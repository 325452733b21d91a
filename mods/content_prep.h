// The tool runner a title's content-preparation job may call: the tool runs
// as a child process with its output in a log, and the log is watched for
// the tool's "[snes-content] work-started" line while the run waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mods {

using ContentStartedFn = void (*)(void);

// Watches a growing log for the start marker and calls back once.
class ContentLogWatcher {
 public:
  explicit ContentLogWatcher(ContentStartedFn started) : started_(started) {}
  void poll(const std::string& log_path);
  bool marker_seen() const { return seen_; }

 private:
  ContentStartedFn started_;
  bool seen_ = false;
  uint64_t consumed_ = 0;
  std::string tail_;
};

// The tool's exit status; 1 when a signal ended it, 127 when the child
// could not redirect its output, change to the folder or start the program.
// Failures of this side throw std::runtime_error. With a callback the wait
// polls every 100 ms; without one it blocks and the log is never read.
int run_content_preparation(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& working_directory, const std::string& log_path,
                            ContentStartedFn started);

// Test seam: how many times a watcher has opened a log.
uint64_t content_log_open_count();

}  // namespace mods
