/*
 * A mod provider whose hooks are installed one at a time, so a test can present any mix of them.
 * Each hook passes through enter, which logs the slot with its thread and may throw. The progress
 * hooks also replay scripted reports. To freeze a job midway, a test lists the slot in blocking,
 * waits on entered, inspects the launcher, then opens release.
 */
#include "tests/launcher/fakes/fake_job_provider.h"

#include <cstring>
#include <stdexcept>

void Latch::open() {
  std::lock_guard<std::mutex> lock(m_);
  open_ = true;
  cv_.notify_all();
}

void Latch::wait() {
  std::unique_lock<std::mutex> lock(m_);
  // The predicate covers both a spurious wake-up and an open that came before the wait; once open,
  // the latch lets every later wait through.
  cv_.wait(lock, [this] { return open_; });
}

bool Latch::is_open() {
  std::lock_guard<std::mutex> lock(m_);
  return open_;
}

namespace {

FakeJobProvider* self(void* ctx) { return static_cast<FakeJobProvider*>(ctx); }

}  // namespace

FakeJobProvider::FakeJobProvider() { table.context = this; }

void FakeJobProvider::enter(const char* slot) {
  {
    std::lock_guard<std::mutex> lock(log_mutex_);
    log_.push_back(std::string(slot) + (std::this_thread::get_id() == main_ ? "@main" : "@worker"));
  }
  // Logging comes first, so a call that throws still appears in calls(). The throws map is read
  // without the lock and should be set up before the job starts.
  auto t = throws.find(slot);
  if (t == throws.end()) return;
  if (t->second == kThrowStd) throw std::runtime_error("x");
  // An int is not a std::exception, so this reaches handlers that the other kind would not.
  if (t->second == kThrowInt) throw 7;
}

int32_t FakeJobProvider::with_progress(const char* slot, RecompModProgressFn progress, void* user) {
  enter(slot);
  for (const auto& r : reports) {
    // The callback runs outside the lock, so it may itself call calls(). Its answer is stored but
    // does not end the loop: with three reports, an answer of 0 to the first still lets the other
    // two follow.
    const int32_t answer = progress(user, r.first, r.second);
    std::lock_guard<std::mutex> lock(log_mutex_);
    report_answers.push_back(answer);
  }
  if (blocking.count(slot)) {
    // Opened before waiting, so the test knows the job has arrived.
    entered.open();
    if (wait_override)
      wait_override();
    else
      release.wait();
  }
  return progress_result;
}

FakeJobProvider& FakeJobProvider::offer(const char* slot) {
  RecompLauncherCModProvider& t = table;
  const std::string s = slot;
  if (s == "commit") {
    t.commit = [](void* ctx, const char*) -> int32_t {
      FakeJobProvider* p = self(ctx);
      p->enter("commit");
      // Commit blocks by itself here, without reports and without consulting wait_override.
      if (p->blocking.count("commit")) {
        p->entered.open();
        p->release.wait();
      }
      return p->commit_result;
    };
  } else if (s == "last_error") {
    t.last_error = [](void* ctx) -> const char* {
      self(ctx)->enter("last_error");
      return self(ctx)->error_text.c_str();
    };
  } else if (s == "prepare_status") {
    mod_provider_set_prepare_status(&t, [](void* ctx, const char*) -> int32_t {
      self(ctx)->enter("prepare_status");
      return self(ctx)->status_result;
    });
  } else if (s == "prepare_token") {
    mod_provider_set_prepare_token(&t, [](void* ctx) -> uintptr_t {
      self(ctx)->enter("prepare_token");
      return self(ctx)->token;
    });
  } else if (s == "commit_with_progress") {
    mod_provider_set_commit_with_progress(&t, [](void* ctx, const char*, RecompModProgressFn f, void* u) -> int32_t {
      return self(ctx)->with_progress("commit_with_progress", f, u);
    });
  } else if (s == "prepare_with_progress") {
    mod_provider_set_prepare_with_progress(&t, [](void* ctx, const char*, RecompModProgressFn f, void* u) -> int32_t {
      return self(ctx)->with_progress("prepare_with_progress", f, u);
    });
  } else if (s == "background") {
    // This slot is a flag rather than a hook, so it never shows up in the log.
    t.flags[1] = 1;
  }
  // Returning the object allows chained offers; an unknown name changes nothing.
  return *this;
}

std::vector<std::string> FakeJobProvider::calls() {
  // The copy is made under the lock, so a worker can keep logging while the test reads it.
  std::lock_guard<std::mutex> lock(log_mutex_);
  return log_;
}

void FakeJobProvider::clear_calls() {
  std::lock_guard<std::mutex> lock(log_mutex_);
  log_.clear();
}
