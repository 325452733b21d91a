// The crash drill of a file published through the atomic writer: the write
// is made once with a fault at each step of the writer (creating the
// temporary file, writing, flushing, syncing, closing, renaming); after every
// one the file holds its old bytes exactly and nothing else is left in its
// folder, and a write without a fault publishes the new bytes exactly.
#ifndef QUILLON_TESTS_REPLAY_WRITE_FAULT_DRILL_H
#define QUILLON_TESTS_REPLAY_WRITE_FAULT_DRILL_H

#include <errno.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/file/atomic_file.h"

namespace write_drill {

enum Step { kNone, kCreate, kWrite, kFlush, kSync, kClose, kRename };
constexpr Step kSteps[] = {kCreate, kWrite, kFlush, kSync, kClose, kRename};

inline const char* step_name(Step s) {
  static const char* const kNames[] = {"none", "create", "write", "flush", "sync", "close", "rename"};
  return kNames[s];
}

inline Step g_step = kNone;

inline const AtomicFileCalls& sys() { return *atomic_file_system_calls(); }
inline FILE* fail_fopen(const char* p, const char* m) {
  return g_step == kCreate ? (errno = ENOSPC, nullptr) : sys().fopen_call(p, m);
}
inline int fail_open(const char* p, int f, mode_t m) {
  return g_step == kCreate ? (errno = ENOSPC, -1) : sys().open_call(p, f, m);
}
// A full disk: half the bytes reach the temporary file.
inline size_t fail_fwrite(const void* d, size_t s, size_t n, FILE* f) {
  return g_step == kWrite ? (errno = ENOSPC, sys().fwrite_call(d, s, n / 2, f)) : sys().fwrite_call(d, s, n, f);
}
inline int fail_fflush(FILE* f) { return g_step == kFlush ? (errno = ENOSPC, EOF) : sys().fflush_call(f); }
inline int fail_fsync(int fd) { return g_step == kSync ? (errno = EIO, -1) : sys().fsync_call(fd); }
inline int fail_fclose(FILE* f) {
  const int r = sys().fclose_call(f);  // the stream is released either way
  return g_step == kClose ? (errno = EIO, EOF) : r;
}
inline int fail_rename(const char* a, const char* b) {
  return g_step == kRename ? (errno = EXDEV, -1) : sys().rename_call(a, b);
}

// The writer's calls fail at step from now on; kNone gives them back.
inline void fail_at(Step step) {
  static const AtomicFileCalls kFailing = {fail_fopen,  fail_open,   nullptr,     fail_fwrite, nullptr, fail_fflush,
                                           fail_fsync,  fail_fclose, fail_rename, nullptr,     nullptr, nullptr,
                                           nullptr};
  g_step = step;
  atomic_file_calls_set(step == kNone ? nullptr : &kFailing);
}

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::vector<std::string> folder(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// write rewrites the file at path (in dir, where nothing else lies) and says
// whether it succeeded; fresh is what it publishes over old_bytes.
inline void run(const std::string& dir, const std::string& path, const std::string& old_bytes,
                const std::string& fresh, const std::function<bool()>& write) {
  const std::string name = std::filesystem::path(path).filename().string();
  for (Step step : kSteps) {
    SCOPED_TRACE(step_name(step));
    write_file(path, old_bytes);
    fail_at(step);
    const bool written = write();
    fail_at(kNone);
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file(path), old_bytes);
    EXPECT_EQ(folder(dir), std::vector<std::string>{name});
  }
  write_file(path, old_bytes);
  EXPECT_TRUE(write());
  EXPECT_EQ(read_file(path), fresh);
  EXPECT_EQ(folder(dir), std::vector<std::string>{name});
}

}  // namespace write_drill

#endif
