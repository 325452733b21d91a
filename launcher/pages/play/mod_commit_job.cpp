// The job core (arming, the worker, progress) and the mod operations that
// decide between a commit on this thread, a background commit and a
// preparation first. A provider is a C table, but a C++ provider may throw
// through it: every call into it catches where the result is decided.
#include "launcher/pages/play/mod_commit_job.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "host/base/crash_stack.h"

namespace {

// Runs one provider operation at a time, on the calling thread or on a worker, and reduces the
// outcome to a small code plus an error text. Play enters through commit_for_play and the
// ahead-of-Play step through prepare_if_changed; when work is needed, both go through launch_async
// to arm. Arming only fills the fields, and start must follow to create the worker. The provider,
// key and token that both paths keep let the next prepare_if_changed skip a selection already
// handled.
constexpr const char* kFailed = "The mod operation failed.";
constexpr const char* kWorkerThrew = "The mod operation raised an exception.";
constexpr const char* kCommitThrew = "The mod commit callback raised an exception.";
constexpr const char* kPrepareThrew = "The mod preparation callback raised an exception.";

template <size_t N>
void put(char (&out)[N], const char* text) {
  std::snprintf(out, N, "%s", text ? text : "");
}

const char* or_empty(const char* text) { return text ? text : ""; }

// Without this flag and without a separate preparation, a provider commits on the calling thread
// at Play and is passed over by the prepare-ahead step.
bool background_flag(const RecompLauncherCModProvider* p) { return p->flags[1] != 0; }

// The provider's own text, or the fixed one; last_error may throw.
const char* error_text(LauncherModCommitJob::ErrorText last_error, void* context) {
  const char* e = last_error ? last_error(context) : nullptr;
  return e && *e ? e : kFailed;
}

// f, a call into the provider, run; when it throws, `fail` gets the
// exception's text (or `threw`) and the result is false.
template <class F, class Fail>
bool caught(F&& f, Fail&& fail, const char* threw) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    // The exception's text lives only as long as this handler, so fail must copy it, as both error
    // setters do.
    fail(e.what());
  } catch (...) {
    fail(threw);
  }
  return false;
}

}  // namespace

void LauncherModCommitJob::set_thread_error(const char* t) { put(thread_error, t && *t ? t : kFailed); }

void LauncherModCommitJob::set_error(const char* t) { put(error, t && *t ? t : kFailed); }

int LauncherModCommitJob::commit_now(const RecompLauncherCModProvider* p, const char* t) {
  // Stays 3 unless the callback returns nonzero, so a throw counts as a failure too. An earlier
  // error text is not cleared here; the callers do that first.
  int r = 3;
  caught(
      [&] {
        if (p->commit(p->context, or_empty(t))) r = 1;
        else set_error(error_text(p->last_error, p->context));
      },
      [this](const char* e) { set_error(e); }, kCommitThrew);
  return r;
}

int32_t LauncherModCommitJob::report_progress(void* user, const char* text, float fraction) {
  LauncherModCommitJob* j = static_cast<LauncherModCommitJob*>(user);
  if (j->cancel.load()) return 0;
  std::lock_guard<std::mutex> lock(j->mutex);
  // A fraction outside 0..1 becomes -1: 0.4 is kept, 1.5 turns indeterminate.
  j->progress = fraction >= 0.0f && fraction <= 1.0f ? fraction : -1.0f;  // NaN fails both
  put(j->message, text);
  // Cancel is read again because it may have been set while this call waited for the lock or wrote
  // the text.
  return j->cancel.load() ? 0 : 1;
}

bool LauncherModCommitJob::arm(Operation op, RecompModProgressOpFn with_progress, ErrorText error_op, void* ctx,
                               const char* t) {
  if (running || (!op && !with_progress)) return false;
  try {
    // Copied before the other operation fields are touched, since the copy can throw. The worker
    // later reads this copy, not the caller's pointer.
    text = or_empty(t);
  } catch (const std::exception& e) {
    set_thread_error(e.what());
    return false;
  }
  commit = op;
  progress_operation = with_progress;
  last_error = error_op;
  context = ctx;
  cancel.store(false);
  {
    std::lock_guard<std::mutex> lock(mutex);
    progress = -1.0f;
    message[0] = 0;
  }
  thread_error[0] = 0;
  succeeded = false;
  done.store(false);
  start_pending = true;
  running = true;
  return true;
}

void LauncherModCommitJob::start() {
  start_pending = false;
  try {
    thread = std::thread([this] {
      crash_stack_for_this_thread();
      bool ok = false;
      if (!caught(
              [&] {
                ok = (progress_operation ? progress_operation(context, text.c_str(), report_progress, this)
                                         : commit(context, text.c_str())) != 0;
                if (!ok) set_thread_error(error_text(last_error, context));
              },
              [this](const char* e) { set_thread_error(e); }, kWorkerThrew))
        ok = false;
      succeeded = ok;
      // Stored after succeeded and thread_error, so a reader that sees done with acquire also sees
      // both.
      done.store(true, std::memory_order_release);
    });
  } catch (const std::exception& e) {
    // No worker: the job ends failed now rather than running for ever.
    set_thread_error(e.what());
    succeeded = false;
    // Set here by the main thread, so the poll finishes this job as usual; its join finds no
    // joinable thread and returns.
    done.store(true, std::memory_order_release);
  }
}

void LauncherModCommitJob::join() {
  if (thread.joinable()) thread.join();
}

int LauncherModCommitJob::launch_async(const RecompLauncherCModProvider* p, const char* t, bool when_done) {
  // A refused call leaves the running job's completion data alone.
  if (!p || !p->commit || running) return 3;
  // With a separate preparation the worker only prepares, and a commit for play is left to the
  // poll. The callbacks, context and text it will need are therefore saved here.
  split_prepare = mod_provider_prepare_with_progress(p) != nullptr;
  if (split_prepare) {
    try {
      saved_text = or_empty(t);
    } catch (const std::exception& e) {
      set_error(e.what());
      return 3;
    }
    saved_commit = p->commit;
    saved_prepare_status = mod_provider_prepare_status(p);
    saved_last_error = p->last_error;
    saved_context = p->context;
  }
  launch_when_done = when_done;
  RecompModProgressOpFn op =
      split_prepare ? mod_provider_prepare_with_progress(p) : mod_provider_commit_with_progress(p);
  return arm(p->commit, op, p->last_error, p->context, t) ? 2 : 3;
}

int LauncherModCommitJob::run_prepare(const RecompLauncherCModProvider* p, const char* t, bool commit_when_ready) {
  error[0] = 0;
  int r = 0;
  const bool answered = caught(
      [&] {
        // Status 1 means ready, 0 means work is needed, and other values are failures. r starts at
        // 0, so without the answered test a throw would arm a job.
        r = mod_provider_prepare_status(p)(p->context, or_empty(t));
        if (r != 0 && r != 1) set_error(error_text(p->last_error, p->context));
      },
      [this](const char* e) { set_error(e); }, kPrepareThrew);
  if (!answered || (r != 0 && r != 1)) {
    prepare_failed = true;
    return 3;
  }
  if (r == 0) return launch_async(p, t, commit_when_ready);
  // Without a separate preparation the prepared state is the commit itself.
  if (!commit_when_ready || !mod_provider_prepare_with_progress(p)) return 1;
  return commit_now(p, t);
}

int LauncherModCommitJob::commit_for_play(const RecompLauncherCModProvider* p, bool in_game, const char* t) {
  if (running) return 2;
  error[0] = 0;
  prepare_failed = false;
  if (!p || !p->commit) return 1;
  const RecompModProgressOpFn prepare = mod_provider_prepare_with_progress(p);
  if (in_game || (!prepare && !background_flag(p))) {
    return commit_now(p, t);
  }
  const RecompModPrepareStatusFn status = mod_provider_prepare_status(p);
  const RecompModPrepareTokenFn token_of = mod_provider_prepare_token(p);
  if (!status || (!prepare && !token_of)) return launch_async(p, t, true);
  if (token_of) {
    // Remembering the token with the provider and text makes a later prepare_if_changed that finds
    // the same three return 0 instead of preparing again.
    uintptr_t token = 0;
    if (!caught([&] { token = token_of(p->context); }, [this](const char* e) { set_error(e); }, kPrepareThrew)) {
      prepare_failed = true;
      return 3;
    }
    try {
      prepared_key = or_empty(t);
    } catch (const std::exception& e) {
      set_error(e.what());
      return 3;
    }
    prepared_provider = p;
    prepared_token = token;
    prepared_valid = true;
    prepare_failed = false;
  }
  return run_prepare(p, t, true);
}

int LauncherModCommitJob::prepare_if_changed(const RecompLauncherCModProvider* p, bool in_game, const char* t) {
  if (running || in_game || !p || !t || !*t) return 0;
  if (!mod_provider_prepare_with_progress(p) && !background_flag(p)) return 0;
  const RecompModPrepareStatusFn status = mod_provider_prepare_status(p);
  const RecompModPrepareTokenFn token_of = mod_provider_prepare_token(p);
  if (!p->commit || !status || !token_of) return 0;
  const bool same_key = prepared_valid && prepared_provider == p && prepared_key == t;
  if (same_key && prepare_failed) return 0;  // not retried for the same image and provider
  uintptr_t token = 0;
  const bool threw =
      !caught([&] { token = token_of(p->context); }, [this](const char* e) { set_error(e); }, kPrepareThrew);
  try {
    // The key is recorded even when the token call threw, so the failure sticks to this text and
    // the next call returns early.
    if (threw || !same_key || prepared_token != token) prepared_key = t;
  } catch (const std::exception& e) {
    set_error(e.what());
    return 3;
  }
  prepared_provider = p;
  prepared_valid = true;
  if (threw) {
    prepared_token = 0;
    prepare_failed = true;
    return 3;
  }
  // With token 7 stored, a returned 7 ends here; a returned 8 is stored and the status is asked
  // again.
  if (same_key && prepared_token == token) return 0;  // nothing changed
  prepared_token = token;
  prepare_failed = false;
  error[0] = 0;
  int r = 0;
  // A throw is turned into -1 because r may still be 0, which would arm a job below.
  if (!caught(
          [&] {
            r = status(p->context, t);
            if (r != 0 && r != 1) set_error(error_text(p->last_error, p->context));
          },
          [this](const char* e) { set_error(e); }, kPrepareThrew))
    r = -1;
  if (r == 1) return 1;
  // False keeps the finished job from launching the game. When the provider has no separate
  // preparation, the work armed here is its commit.
  if (r == 0) return launch_async(p, t, false);
  prepare_failed = true;
  return 3;
}
