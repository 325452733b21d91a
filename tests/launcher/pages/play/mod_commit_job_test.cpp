// The mod commit job over fake provider tables, without a window: when
// Play commits at once and when it prepares first, the worker and its
// progress, the owner's completion into the model, preparing ahead, and a
// close during the work. Also run under ThreadSanitizer.
#include "launcher/pages/play/mod_commit_job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/launcher/fakes/fake_job_provider.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

using Calls = std::vector<std::string>;

// Waits for the worker's end the way the owner does, then completes.
ModJobPoll finish(LauncherModCommitJob* j, LauncherModel* m, bool quit_after_job = false) {
  // The poll returns kNone while the work runs, so this loops until the job has ended and been
  // completed. A test that holds the worker at a gate has to open the gate before calling it, or
  // the loop does not end.
  ModJobPoll r;
  while ((r = mod_job_poll(j, m, quit_after_job, false)) == ModJobPoll::kNone) std::this_thread::yield();
  return r;
}

// The worker replaces the message through report_progress while the main thread reads it, so the
// text is copied under the mutex and the copy is returned.
std::string progress_message(LauncherModCommitJob& j) {
  std::lock_guard<std::mutex> lock(j.mutex);
  return j.message;
}

float progress_of(LauncherModCommitJob& j) {
  std::lock_guard<std::mutex> lock(j.mutex);
  return j.progress;
}

TEST(ModCommitJob, StartsIdleWithAnIndeterminateProgress) {
  LauncherModCommitJob j;
  EXPECT_FALSE(j.running || j.start_pending || j.succeeded || j.done || j.cancel || j.prepared_valid ||
               j.launch_when_done || j.prepare_failed || j.split_prepare || j.thread.joinable());
  // -1 stands for progress without a known fraction; report_progress stores the same value for a
  // fraction it cannot use.
  EXPECT_EQ(j.progress, -1.0f);
  EXPECT_STREQ(j.message, "");
  EXPECT_STREQ(j.error, "");
  EXPECT_STREQ(j.thread_error, "");
  EXPECT_TRUE(j.text.empty() && j.prepared_key.empty() && j.saved_text.empty());
  EXPECT_EQ(j.commit, nullptr);
  EXPECT_EQ(j.progress_operation, nullptr);
  EXPECT_EQ(j.prepared_provider, nullptr);
}

// What Play does for each shape of provider.
TEST(ModCommitJob, CommitForPlayByProvider) {
  // One provider shape and what Play makes of it. The wanted code is 1 when the launch can go on,
  // 2 when a job has been armed for the worker and 3 on failure. Each expected call carries the
  // thread it ran on, main or worker, so a commit on the wrong thread fails the case as well.
  struct Case {
    const char* name;
    std::vector<const char*> slots;
    bool in_game;
    // A commit result of 1 is success and 0 a refusal. For the status, 1 means prepared and
    // current, 0 means preparation is needed and any other value, such as 5 here, is an error
    // whose text comes from last_error.
    int32_t commit_result, status_result;
    const char* error_text;
    // Slots that throw instead of returning. A standard exception passes on its own text, here x,
    // while a thrown int ends in a fixed message that depends on the step that failed.
    std::map<std::string, FakeJobProvider::Throw> throws;
    int want;
    Calls want_calls;
    const char* want_error;
    // Set for a failure in the token or status step and not for a failed commit.
    // prepare_if_changed uses this mark to leave a failed image alone.
    bool want_prepare_failed;
  } cases[] = {
      {"no commit", {"last_error", "prepare_with_progress"}, false, 1, 0, "", {}, 1, {}, "", false},
      {"in game commits here", {"commit", "prepare_with_progress", "prepare_status", "background"}, true, 1, 0, "",
       {}, 1, {"commit@main"}, "", false},
      {"in game, refused with the provider's text", {"commit", "last_error"}, true, 0, 0, "disk full", {}, 3,
       {"commit@main", "last_error@main"}, "disk full", false},
      {"in game, refused without a text", {"commit", "last_error"}, true, 0, 0, "", {}, 3,
       {"commit@main", "last_error@main"}, "The mod operation failed.", false},
      {"no background offer commits here", {"commit", "prepare_status", "prepare_token", "commit_with_progress"},
       false, 1, 0, "", {}, 1, {"commit@main"}, "", false},
      {"a throwing commit here", {"commit"}, false, 1, 0, "", {{"commit", FakeJobProvider::kThrowInt}}, 3,
       {"commit@main"}, "The mod commit callback raised an exception.", false},
      {"preparation without a status check arms", {"commit", "prepare_with_progress"}, false, 1, 0, "", {}, 2, {},
       "", false},
      {"prepared and current: commit", {"commit", "prepare_with_progress", "prepare_status"}, false, 1, 1, "", {}, 1,
       {"prepare_status@main", "commit@main"}, "", false},
      {"prepared, the commit refuses", {"commit", "last_error", "prepare_with_progress", "prepare_status"}, false,
       0, 1, "no", {}, 3, {"prepare_status@main", "commit@main", "last_error@main"}, "no", false},
      {"preparation needed arms", {"commit", "prepare_with_progress", "prepare_status", "prepare_token"}, false, 1,
       0, "", {}, 2, {"prepare_token@main", "prepare_status@main"}, "", false},
      {"a status error", {"commit", "last_error", "prepare_with_progress", "prepare_status"}, false, 1, 5, "stale",
       {}, 3, {"prepare_status@main", "last_error@main"}, "stale", true},
      {"background flag without a token arms", {"commit", "prepare_status", "background"}, false, 1, 1, "", {}, 2,
       {}, "", false},
      {"background flag, prepared: done without a commit", {"commit", "prepare_status", "prepare_token", "background"},
       false, 1, 1, "", {}, 1, {"prepare_token@main", "prepare_status@main"}, "", false},
      {"a throwing token", {"commit", "prepare_with_progress", "prepare_status", "prepare_token"}, false, 1, 0, "",
       {{"prepare_token", FakeJobProvider::kThrowInt}}, 3, {"prepare_token@main"},
       "The mod preparation callback raised an exception.", true},
      {"a throwing token with a message", {"commit", "prepare_status", "prepare_token", "background"}, false, 1, 0,
       "", {{"prepare_token", FakeJobProvider::kThrowStd}}, 3, {"prepare_token@main"}, "x", true},
      {"a throwing status check", {"commit", "prepare_with_progress", "prepare_status"}, false, 1, 0, "",
       {{"prepare_status", FakeJobProvider::kThrowInt}}, 3, {"prepare_status@main"},
       "The mod preparation callback raised an exception.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeJobProvider p;
    for (const char* s : c.slots) p.offer(s);
    p.commit_result = c.commit_result;
    p.status_result = c.status_result;
    p.error_text = c.error_text;
    p.throws = c.throws;
    LauncherModCommitJob j;
    // Start from an old error and a set failure mark, so that the cases that want an empty text
    // and false prove that commit_for_play clears both.
    j.set_error("stale text");
    j.prepare_failed = true;
    EXPECT_EQ(j.commit_for_play(&p.table, c.in_game, "game.sfc"), c.want);
    EXPECT_EQ(p.calls(), c.want_calls);
    EXPECT_STREQ(j.error, c.want_error);
    EXPECT_EQ(j.prepare_failed, c.want_prepare_failed);
    // Arming sets running and start_pending before any thread exists. From here on the job counts
    // as busy, and the owner's next step starts the worker.
    EXPECT_EQ(j.running, c.want == 2);
    EXPECT_EQ(j.start_pending, c.want == 2);
    if (c.want == 2) {
      EXPECT_TRUE(j.launch_when_done);
      EXPECT_EQ(j.text, "game.sfc");
      // A provider with its own preparation step splits the work: the worker prepares, and the
      // commit is left for the main thread once the worker has ended.
      EXPECT_EQ(j.split_prepare, mod_provider_prepare_with_progress(&p.table) != nullptr);
    }
    EXPECT_FALSE(j.thread.joinable()) << "the owner starts the thread";
  }
  LauncherModCommitJob j;
  // With no provider there is nothing to commit, so Play goes straight on.
  EXPECT_EQ(j.commit_for_play(nullptr, false, "game.sfc"), 1);
}

// Everything but the mutex and the thread, for before-and-after checks.
struct Snapshot {
  bool done, cancel, running, start_pending, succeeded, prepared_valid, launch_when_done, prepare_failed, split;
  float progress;
  std::string message, text, thread_error, prepared_key, saved_text, error;
  const void *commit, *progress_operation, *last_error, *context, *provider, *saved_commit, *saved_status,
      *saved_last_error, *saved_context;
  uintptr_t token;
  // Takes the job by non-const reference because the progress and message helpers lock its mutex.
  // The plain fields are read without the lock, so take a snapshot while the worker is held at a
  // known point, as the test below does after entered.wait().
  explicit Snapshot(LauncherModCommitJob& j)
      : done(j.done), cancel(j.cancel), running(j.running), start_pending(j.start_pending), succeeded(j.succeeded),
        prepared_valid(j.prepared_valid), launch_when_done(j.launch_when_done), prepare_failed(j.prepare_failed),
        split(j.split_prepare), progress(progress_of(j)), message(progress_message(j)), text(j.text),
        thread_error(j.thread_error), prepared_key(j.prepared_key), saved_text(j.saved_text), error(j.error),
        commit((const void*)j.commit), progress_operation((const void*)j.progress_operation),
        last_error((const void*)j.last_error), context(j.context), provider(j.prepared_provider),
        saved_commit((const void*)j.saved_commit), saved_status((const void*)j.saved_prepare_status),
        saved_last_error((const void*)j.saved_last_error), saved_context(j.saved_context), token(j.prepared_token) {}
  bool operator==(const Snapshot& o) const {
    return done == o.done && cancel == o.cancel && running == o.running && start_pending == o.start_pending &&
           succeeded == o.succeeded && prepared_valid == o.prepared_valid && launch_when_done == o.launch_when_done &&
           prepare_failed == o.prepare_failed && split == o.split && progress == o.progress &&
           message == o.message && text == o.text && thread_error == o.thread_error &&
           prepared_key == o.prepared_key && saved_text == o.saved_text && error == o.error && commit == o.commit &&
           progress_operation == o.progress_operation && last_error == o.last_error && context == o.context &&
           provider == o.provider && saved_commit == o.saved_commit && saved_status == o.saved_status &&
           saved_last_error == o.saved_last_error && saved_context == o.saved_context && token == o.token;
  }
};

// While the worker runs, Play, preparing ahead and a second arming change
// nothing of the job that runs.
TEST(ModCommitJob, ARunningJobIsLeftAlone) {
  FakeJobProvider p;
  p.offer("commit").offer("prepare_with_progress").offer("prepare_status").offer("prepare_token");
  p.reports = {{"half", 0.5f}};
  // Holds the worker inside the preparation until release opens, which keeps the job running for
  // as long as the checks need.
  p.blocking = {"prepare_with_progress"};
  LauncherModCommitJob j;
  ASSERT_EQ(j.commit_for_play(&p.table, false, "game.sfc"), 2);
  bool quit_after_job = false;
  mod_job_start_if_armed(&j, false, &quit_after_job);
  p.entered.wait();
  const Snapshot before(j);
  FakeJobProvider other;
  other.offer("commit").offer("background");
  // The worker's own call is already in the list, so it is cleared; whatever appears after this
  // would come from the three requests below.
  p.clear_calls();
  // Each entry point has its own answer for a busy job: Play reports 2 as if it had armed the job
  // itself, preparing ahead reports 0 for nothing to do, and launch_async reports 3 for refused.
  EXPECT_EQ(j.commit_for_play(&other.table, false, "other.sfc"), 2);
  EXPECT_EQ(j.prepare_if_changed(&p.table, false, "other.sfc"), 0);
  EXPECT_EQ(j.launch_async(&other.table, "other.sfc", false), 3);
  EXPECT_TRUE(Snapshot(j) == before);
  EXPECT_EQ(p.calls(), Calls{});
  EXPECT_TRUE(other.calls().empty());
  p.release.open();
  auto m = new_model();
  // The status had to be 0 for Play to arm a job. It is asked again on the main thread inside
  // finish, so it can still be changed here after the worker was released, and 1 lets the commit
  // follow.
  p.status_result = 1;
  EXPECT_EQ(finish(&j, m.get()), ModJobPoll::kLaunch) << j.error;
  EXPECT_EQ(p.calls(), (Calls{"prepare_status@main", "commit@main"}));
  EXPECT_FALSE(quit_after_job);
}

TEST(ModCommitJob, ReportProgressKeepsFractionsInRangeAndCutsTheMessage) {
  // A NaN compares false with both bounds, so a test for below 0 or above 1 would let it through;
  // it needs to end up as -1 like the other bad values.
  const float nan = std::nanf("");
  const struct {
    float fraction, want;
  } fractions[] = {{1.5f, -1.0f}, {-0.1f, -1.0f}, {nan, -1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
  LauncherModCommitJob j;
  for (const auto& f : fractions) {
    EXPECT_EQ(LauncherModCommitJob::report_progress(&j, "step", f.fraction), 1);
    EXPECT_EQ(progress_of(j), f.want) << f.fraction;
  }
  const std::string long_text(2000, 'm');
  EXPECT_EQ(LauncherModCommitJob::report_progress(&j, long_text.c_str(), 0.5f), 1);
  // The 2000 characters are cut to 1023, which leaves room for the terminator in 1024 bytes.
  EXPECT_EQ(progress_message(j), long_text.substr(0, 1023));
  // A null message clears the text instead of leaving the previous step's message next to the new
  // fraction.
  EXPECT_EQ(LauncherModCommitJob::report_progress(&j, nullptr, 0.5f), 1);
  EXPECT_EQ(progress_message(j), "");
  LauncherModCommitJob::report_progress(&j, "before", 0.25f);
  // Once cancel is set, the return value 0 tells the operation to stop, and the report itself is
  // dropped: 0.25 and the earlier message stay although 0.75 was handed in.
  j.cancel = true;
  EXPECT_EQ(LauncherModCommitJob::report_progress(&j, "after", 0.75f), 0);
  EXPECT_EQ(progress_of(j), 0.25f);
  EXPECT_EQ(progress_message(j), "before");
}

TEST(ModCommitJob, TheTextsAreCutAndHaveAFallback) {
  LauncherModCommitJob j;
  // Longer than either text buffer. The expected lengths come from sizeof, so the test still holds
  // when a buffer changes size, as long as it stays below 6000.
  const std::string long_text(6000, 'e');
  j.set_error(long_text.c_str());
  EXPECT_EQ(std::string(j.error), long_text.substr(0, sizeof j.error - 1));
  j.set_thread_error(long_text.c_str());
  EXPECT_EQ(std::string(j.thread_error), long_text.substr(0, sizeof j.thread_error - 1));
  j.set_error("%s%n");
  EXPECT_STREQ(j.error, "%s%n") << "the text is an argument, not a format";
  // Null and empty are treated alike: both texts fall back to a general sentence, so a failure is
  // not shown as a blank line.
  for (const char* empty : {(const char*)nullptr, ""}) {
    j.set_error(empty);
    j.set_thread_error(empty);
    EXPECT_STREQ(j.error, "The mod operation failed.");
    EXPECT_STREQ(j.thread_error, "The mod operation failed.");
  }
}

// The worker: the operation's result, its failure text and exceptions;
// done is set in every case.
TEST(ModCommitJob, TheWorkerReportsResultsAndExceptions) {
  const struct {
    const char* name;
    FakeJobProvider::Throw throws;
    int32_t result;
    const char* error_text;
    bool want_ok;
    const char* want_thread_error;
  } cases[] = {
      {"success", FakeJobProvider::kNoThrow, 1, "", true, ""},
      {"refused", FakeJobProvider::kNoThrow, 0, "no space", false, "no space"},
      {"refused without a text", FakeJobProvider::kNoThrow, 0, "", false, "The mod operation failed."},
      {"a standard exception", FakeJobProvider::kThrowStd, 1, "", false, "x"},
      {"any other exception", FakeJobProvider::kThrowInt, 1, "", false, "The mod operation raised an exception."},
  };
  for (const auto& c : cases) {
    // Every case runs through both ways of doing the work. In the second round the provider offers
    // the plain commit too, and the first recorded call shows that the variant with progress is
    // preferred.
    for (const char* slot : {"commit", "commit_with_progress"}) {
      SCOPED_TRACE(std::string(c.name) + " in " + slot);
      FakeJobProvider p;
      p.offer("commit").offer("last_error").offer("background").offer(slot);
      // Both results get the same value, so the case means the same whichever slot the worker
      // uses.
      p.commit_result = p.progress_result = c.result;
      p.error_text = c.error_text;
      p.throws[slot] = c.throws;
      LauncherModCommitJob j;
      ASSERT_EQ(j.launch_async(&p.table, "game.sfc", false), 2);
      j.start();
      while (!j.done.load()) std::this_thread::yield();
      // The result and the error text are written by the worker, so they are read after the join.
      j.join();
      EXPECT_EQ(j.succeeded, c.want_ok);
      EXPECT_STREQ(j.thread_error, c.want_thread_error);
      EXPECT_EQ(p.calls().at(0), std::string(slot) + "@worker");
    }
  }
}

// The owner's completion of a finished job into the model.
TEST(ModCommitJob, CompletionGoesIntoTheModel) {
  const std::string long_error(6000, 'L');  // more than the status line holds
  const struct {
    const char* name;
    std::vector<const char*> slots;
    // Three answers at three moments: what the worker's preparation returns, what the status check
    // says afterwards on the main thread, and what the commit that follows returns. A worker
    // success with a later status of 0 is how a change of media during the work shows itself.
    int32_t worker_result, status_after, commit_result;
    const char* error_text;
    bool cancel;
    ModJobPoll want;
    // Null marks the row whose text is too long; it is compared with the cut error text instead.
    const char* want_status;
    Calls want_after;  // calls on the main thread once the worker ended
  } cases[] = {
      {"the media changed", {"prepare_status"}, 1, 0, 1, "", false, ModJobPoll::kFailed,
       "Selected media changed. Choose Play to prepare it again.", {"prepare_status@main"}},
      {"still current: commit and launch", {"prepare_status"}, 1, 1, 1, "", false, ModJobPoll::kLaunch, "",
       {"prepare_status@main", "commit@main"}},
      {"no status check: commit and launch", {}, 1, 1, 1, "", false, ModJobPoll::kLaunch, "", {"commit@main"}},
      {"the commit after it refuses", {"prepare_status"}, 1, 1, 0, "locked", false, ModJobPoll::kFailed, "locked",
       {"prepare_status@main", "commit@main", "last_error@main"}},
      {"a status error", {"prepare_status"}, 1, 4, 1, "", false, ModJobPoll::kFailed, "The mod operation failed.",
       {"prepare_status@main", "last_error@main"}},
      {"the preparation fails", {}, 0, 1, 1, "bad pack", false, ModJobPoll::kFailed, "bad pack", {}},
      {"cancelled", {}, 0, 1, 1, "", true, ModJobPoll::kFailed, "Preparation canceled.", {}},
      {"a long text is cut", {}, 0, 1, 1, long_error.c_str(), false, ModJobPoll::kFailed, nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeJobProvider p;
    // The separate preparation step is offered in every case, so the worker prepares and does not
    // commit. Any commit in the lists above therefore belongs to the completion on the main
    // thread.
    p.offer("commit").offer("last_error").offer("prepare_with_progress");
    for (const char* s : c.slots) p.offer(s);
    p.progress_result = c.worker_result;
    p.error_text = c.error_text;
    p.blocking = {"prepare_with_progress"};
    auto m = new_model();
    // The launch state, the view and the old status text all start at values the completion has to
    // change or keep, so that a completion that does nothing cannot pass.
    m->launch_state = 3;
    m->current_view = LAUNCHER_VIEW_DASHBOARD;
    launcher_copy_text(m->status_line, sizeof m->status_line, "old");
    LauncherModCommitJob j;
    ASSERT_EQ(j.launch_async(&p.table, "game.sfc", true), 2);
    bool quit_after_job = false;
    mod_job_start_if_armed(&j, false, &quit_after_job);
    p.entered.wait();
    // Set while the worker is held, so the order is fixed. This row's worker fails without a text,
    // which would otherwise give the general failure sentence; the cancel flag is what turns it
    // into the cancellation message.
    if (c.cancel) j.cancel = true;
    // Polling a job that still runs returns at once and completes nothing.
    EXPECT_EQ(mod_job_poll(&j, m.get(), false, false), ModJobPoll::kNone);
    p.status_result = c.status_after;
    p.commit_result = c.commit_result;
    p.release.open();
    while (!j.done.load()) std::this_thread::yield();
    // Clear after the worker is done, so its own call is gone and the list holds just what the
    // completion asks on the main thread.
    p.clear_calls();
    EXPECT_EQ(finish(&j, m.get()), c.want);
    EXPECT_EQ(p.calls(), c.want_after);
    EXPECT_FALSE(j.running);
    if (c.want == ModJobPoll::kLaunch) {
      EXPECT_EQ(m->action, 1);
      EXPECT_STREQ(m->status_line, "");
      EXPECT_EQ(m->current_view, LAUNCHER_VIEW_DASHBOARD);
    } else {
      EXPECT_EQ(m->action, 0) << "no launch";
      // The status line is shorter than the error text, so the text is cut to the line's size less
      // one for the terminator.
      EXPECT_EQ(std::string(m->status_line),
                c.want_status ? c.want_status : long_error.substr(0, sizeof m->status_line - 1));
      EXPECT_EQ(m->current_view, LAUNCHER_VIEW_MODS);
      EXPECT_EQ(m->launch_state, 0) << "the play request is none again";
    }
  }
}

TEST(ModCommitJob, APreparationAheadDoesNotLaunch) {
  FakeJobProvider p;
  p.offer("commit").offer("prepare_with_progress").offer("prepare_status").offer("prepare_token");
  LauncherModCommitJob j;
  auto m = new_model();
  launcher_copy_text(m->status_line, sizeof m->status_line, "old");
  // Preparing ahead arms a job in the same way as Play does, but leaves launch_when_done off. That
  // flag decides between kLaunch and kDone at the end.
  ASSERT_EQ(j.prepare_if_changed(&p.table, false, "game.sfc"), 2);
  EXPECT_FALSE(j.launch_when_done);
  j.start();
  EXPECT_EQ(finish(&j, m.get()), ModJobPoll::kDone);
  EXPECT_EQ(m->action, 0);
  EXPECT_STREQ(m->status_line, "");
}

// The owner's prepare-ahead step over the model's provider and image.
TEST(ModCommitJob, PrepareAheadReportsIntoTheStatusLine) {
  FakeJobProvider p;
  p.offer("commit").offer("last_error").offer("prepare_with_progress").offer("prepare_status").offer("prepare_token");
  auto m = new_model();
  m->mod_provider = &p.table;
  m->current_view = LAUNCHER_VIEW_DASHBOARD;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, "a.sfc");
  launcher_copy_text(m->status_line, sizeof m->status_line, "old");
  LauncherModCommitJob j;
  // Already prepared: no job is needed, the old text is cleared and the view stays where it was.
  p.status_result = 1;
  mod_job_prepare_ahead(&j, m.get());
  EXPECT_STREQ(m->status_line, "") << "ready";
  EXPECT_EQ(m->current_view, LAUNCHER_VIEW_DASHBOARD);
  // The token has to change here. With the same image, provider and token the step would return
  // early and not ask for the new status.
  p.token = 2;
  p.status_result = 3;
  p.error_text = "missing pack";
  mod_job_prepare_ahead(&j, m.get());
  EXPECT_STREQ(m->status_line, "missing pack");
  EXPECT_EQ(m->current_view, LAUNCHER_VIEW_MODS);
  EXPECT_FALSE(j.running);
  m->ingame_mode = 1;
  p.token = 3;
  p.clear_calls();
  mod_job_prepare_ahead(&j, m.get());
  EXPECT_EQ(p.calls(), Calls{}) << "nothing is prepared in game";
}

// The prepare-ahead step's cache: what is asked again and what is not.
TEST(ModCommitJob, PrepareIfChangedAsksOnlyWhenSomethingChanged) {
  FakeJobProvider p;
  p.offer("commit").offer("last_error").offer("prepare_with_progress").offer("prepare_status").offer("prepare_token");
  p.status_result = 1;
  LauncherModCommitJob j;
  // Nothing is remembered yet, so the token is taken first and the status is asked after it.
  EXPECT_EQ(j.prepare_if_changed(&p.table, false, "a.sfc"), 1);
  EXPECT_EQ(p.calls(), (Calls{"prepare_token@main", "prepare_status@main"}));
  p.clear_calls();
  EXPECT_EQ(j.prepare_if_changed(&p.table, false, "a.sfc"), 0) << "same image, provider and token";
  // The token is the cheap question that is repeated on each call; the status check runs again
  // when the answer differs from the remembered one.
  EXPECT_EQ(p.calls(), Calls{"prepare_token@main"});
  EXPECT_FALSE(j.running);
  EXPECT_FALSE(j.thread.joinable());
  p.clear_calls();
  p.token = 2;
  EXPECT_EQ(j.prepare_if_changed(&p.table, false, "a.sfc"), 1);
  EXPECT_EQ(p.calls(), (Calls{"prepare_token@main", "prepare_status@main"})) << "a new token";
  p.clear_calls();
  // Each of these four calls is turned away before the provider is asked anything, as the empty
  // call list below shows.
  EXPECT_EQ(j.prepare_if_changed(&p.table, true, "b.sfc"), 0) << "in game";
  EXPECT_EQ(j.prepare_if_changed(&p.table, false, ""), 0);
  EXPECT_EQ(j.prepare_if_changed(&p.table, false, nullptr), 0);
  EXPECT_EQ(j.prepare_if_changed(nullptr, false, "b.sfc"), 0);
  EXPECT_EQ(p.calls(), Calls{});

  // A failure is not retried for the same image; another image is.
  p.status_result = 9;
  p.error_text = "corrupt";
  // A different image counts as a change even though the token is still 2, so the status is asked
  // again and its error is kept.
  EXPECT_EQ(j.prepare_if_changed(&p.table, false, "b.sfc"), 3);
  EXPECT_STREQ(j.failure_text(), "corrupt");
  EXPECT_TRUE(j.prepare_failed);
  p.clear_calls();
  // The new token would normally lead to a new check, but the failure mark for this image comes
  // first and the call returns before asking for it.
  p.token = 3;
  EXPECT_EQ(j.prepare_if_changed(&p.table, false, "b.sfc"), 0);
  EXPECT_EQ(p.calls(), Calls{}) << "not even the token is asked";
  p.status_result = 1;
  EXPECT_EQ(j.prepare_if_changed(&p.table, false, "c.sfc"), 1);
  p.throws["prepare_token"] = FakeJobProvider::kThrowStd;
  EXPECT_EQ(j.prepare_if_changed(&p.table, false, "d.sfc"), 3);
  EXPECT_STREQ(j.error, "x");
  EXPECT_TRUE(j.prepare_failed);
  // The image is remembered although its token could not be read, with 0 in the token's place.
  // This lets the next call recognise d.sfc as the failed image and return 0 instead of running
  // into the same exception again.
  EXPECT_EQ(j.prepared_key, "d.sfc");
  EXPECT_EQ(j.prepared_token, 0u);
  p.clear_calls();
  EXPECT_EQ(j.prepare_if_changed(&p.table, false, "d.sfc"), 0);
  EXPECT_EQ(p.calls(), Calls{});
  // Play clears the mark.
  p.throws.clear();
  // Play checks again in spite of the earlier failure. The token is readable now and the status is
  // 1, so it commits and the failure mark goes away.
  EXPECT_EQ(j.commit_for_play(&p.table, false, "d.sfc"), 1);
  EXPECT_FALSE(j.prepare_failed);

  // Without the token or the background offer nothing is prepared ahead.
  FakeJobProvider plain;
  plain.offer("commit").offer("prepare_status").offer("prepare_with_progress");
  EXPECT_EQ(j.prepare_if_changed(&plain.table, false, "a.sfc"), 0);
  FakeJobProvider no_offer;
  // This provider has the token but offers neither a preparation step nor background work, so a
  // worker would have nothing to run. The one above lacks the token, so changes could not be
  // noticed.
  no_offer.offer("commit").offer("prepare_status").offer("prepare_token");
  EXPECT_EQ(j.prepare_if_changed(&no_offer.table, false, "a.sfc"), 0);
  EXPECT_TRUE(plain.calls().empty() && no_offer.calls().empty());
}

// A close during a long preparation: with progress the work is asked to
// stop; without it the job runs to its end; either way nothing launches.
TEST(ModCommitJob, ClosingDuringTheWorkClosesWithoutLaunching) {
  for (bool with_progress : {true, false}) {
    SCOPED_TRACE(with_progress ? "with progress" : "without progress");
    FakeJobProvider p;
    // With the background offer but no preparation step, the worker runs the plain commit itself.
    // That is the round in which the work cannot be interrupted.
    p.offer("commit").offer("prepare_status").offer("background");
    if (with_progress) {
      p.offer("prepare_with_progress");
      p.blocking = {"prepare_with_progress"};
      p.reports = {{"half", 0.5f}};
    } else {
      p.blocking = {"commit"};
    }
    auto m = new_model();
    LauncherModCommitJob j;
    ASSERT_EQ(j.commit_for_play(&p.table, false, "game.sfc"), 2);
    bool quit_after_job = false;
    mod_job_start_if_armed(&j, false, &quit_after_job);
    p.entered.wait();
    quit_after_job = true;  // the close request while the job runs
    mod_job_cancel_for_quit(&j, quit_after_job);
    // Cancel is raised just for work that takes progress, because the return value of a progress
    // report is how the work learns that it should stop.
    EXPECT_EQ(j.cancel.load(), with_progress);
    EXPECT_EQ(mod_job_poll(&j, m.get(), quit_after_job, true), ModJobPoll::kNone) << "the job still runs";
    p.release.open();
    // Play armed this job with a launch at its end, yet the close request wins and the poll gives
    // kClose.
    EXPECT_EQ(finish(&j, m.get(), quit_after_job), ModJobPoll::kClose);
    EXPECT_EQ(m->action, 0);
    const Calls calls = p.calls();
    // The worker's call is the last one, so after a close no commit follows on the main thread,
    // even when a preparation had been split off.
    EXPECT_EQ(calls.back(), with_progress ? "prepare_with_progress@worker" : "commit@worker");
  }
  // A job armed while the window closes starts with the flag set.
  FakeJobProvider p;
  p.offer("commit").offer("background");
  LauncherModCommitJob j;
  ASSERT_EQ(j.launch_async(&p.table, "game.sfc", true), 2);
  bool quit_after_job = false;
  // The second argument says that the window is closing. The job still starts, but the quit flag
  // is raised with it, so its end closes the window and the launch asked for above does not
  // happen.
  mod_job_start_if_armed(&j, true, &quit_after_job);
  EXPECT_TRUE(quit_after_job);
  auto m = new_model();
  EXPECT_EQ(finish(&j, m.get(), quit_after_job), ModJobPoll::kClose);
  EXPECT_EQ(m->action, 0);
}

TEST(ModCommitJob, ShutdownCancelsWorkThatTakesProgressAndJoins) {
  FakeJobProvider p;
  p.offer("commit").offer("commit_with_progress").offer("background");
  p.blocking = {"commit_with_progress"};
  LauncherModCommitJob j;
  ASSERT_EQ(j.commit_for_play(&p.table, false, "game.sfc"), 2);
  j.start();
  p.entered.wait();
  // mod_job_shutdown joins the worker and so blocks this thread until the work ends. The gate is
  // opened from a second thread, as this one could not do it while it waits in the join.
  std::thread opener([&p] { p.release.open(); });
  mod_job_shutdown(&j);
  opener.join();
  // The operation takes progress, so shutdown asks it to stop before waiting for it.
  EXPECT_TRUE(j.cancel.load());
  EXPECT_FALSE(j.thread.joinable());
}

// The prepare-ahead gate: each condition alone keeps it from running.
TEST(ModCommitJob, PrepareAheadRunsOnlyOnAnIdleFrame) {
  auto m = new_model();
  m->game_image_chosen = 1;
  LauncherModCommitJob j;
  // The baseline: a chosen image and an otherwise untouched model, job and frame pass the gate. A
  // refusal below is then due to the one thing that the case spoils.
  EXPECT_TRUE(mod_job_may_prepare_ahead(&j, m.get(), ModJobFrame{}));
  const struct {
    const char* name;
    // Each case changes one field of the job, the model or the frame. The lambdas capture nothing,
    // which is what lets them convert to this plain function pointer.
    void (*spoil)(LauncherModCommitJob*, LauncherModel*, ModJobFrame*);
  } cases[] = {
      {"mod job runs", [](LauncherModCommitJob* j, LauncherModel*, ModJobFrame*) { j->running = true; }},
      {"save job runs", [](LauncherModCommitJob*, LauncherModel*, ModJobFrame* f) { f->save_job_running = true; }},
      {"save request", [](LauncherModCommitJob*, LauncherModel*, ModJobFrame* f) { f->save_request_pending = true; }},
      {"exit action", [](LauncherModCommitJob*, LauncherModel* m, ModJobFrame*) { m->action = 2; }},
      {"window closing", [](LauncherModCommitJob*, LauncherModel*, ModJobFrame* f) { f->window_closing = true; }},
      {"no image", [](LauncherModCommitJob*, LauncherModel* m, ModJobFrame*) { m->game_image_chosen = 0; }},
      {"prepare job", [](LauncherModCommitJob*, LauncherModel* m, ModJobFrame*) { m->job_running = 1; }},
      {"wizard", [](LauncherModCommitJob*, LauncherModel* m, ModJobFrame*) { m->setup_wizard_open = 1; }},
      {"netplay", [](LauncherModCommitJob*, LauncherModel* m, ModJobFrame*) { m->current_view = 3; }},
      {"lobby", [](LauncherModCommitJob*, LauncherModel* m, ModJobFrame*) { m->current_view = 7; }},
      {"netplay mode", [](LauncherModCommitJob*, LauncherModel* m, ModJobFrame*) { m->current_view = 8; }},
      {"view 9", [](LauncherModCommitJob*, LauncherModel* m, ModJobFrame*) { m->current_view = 9; }},
      {"widget", [](LauncherModCommitJob*, LauncherModel*, ModJobFrame* f) { f->widget_active = true; }},
      {"popup", [](LauncherModCommitJob*, LauncherModel*, ModJobFrame* f) { f->popup_open = true; }},
  };
  for (const auto& c : cases) {
    // Fresh objects for each case, so that one spoiled condition does not carry over and hide a
    // later one that no longer works.
    auto model = new_model();
    model->game_image_chosen = 1;
    model->current_view = LAUNCHER_VIEW_MODS;
    LauncherModCommitJob job;
    ModJobFrame frame;
    c.spoil(&job, model.get(), &frame);
    EXPECT_FALSE(mod_job_may_prepare_ahead(&job, model.get(), frame)) << c.name;
  }
}

// Many short jobs whose worker reports while the main thread polls, copies
// the progress under the mutex and cancels: clean under ThreadSanitizer.
TEST(ModCommitJob, ReportsRaceNothingOverManyRuns) {
  FakeJobProvider p;
  p.offer("commit").offer("commit_with_progress").offer("background");
  // 51 reports from 0/50 to 50/50, so the fractions climb from 0 to 1 in steps of 0.02 while the
  // main thread reads them.
  for (int i = 0; i <= 50; ++i) p.reports.push_back({"step", i / 50.0f});
  auto m = new_model();
  for (int run = 0; run < 200; ++run) {
    LauncherModCommitJob j;
    ASSERT_EQ(j.launch_async(&p.table, "game.sfc", false), 2);
    bool quit_after_job = false;
    mod_job_start_if_armed(&j, false, &quit_after_job);
    ModJobPoll r = ModJobPoll::kNone;
    for (int frame = 0; r == ModJobPoll::kNone; ++frame) {
      const float f = progress_of(j);
      // -1 is seen until the first report arrives; after that the value has to lie between 0 and
      // 1.
      EXPECT_TRUE(f == -1.0f || (f >= 0.0f && f <= 1.0f));
      // The cancel moves through frames 0 to 6 as the runs go on: run 0 cancels before its first
      // poll, run 13 before its seventh. A short job may end before its frame comes and then runs
      // without a cancel.
      if (frame == run % 7) j.cancel.store(true);
      r = mod_job_poll(&j, m.get(), false, false);
    }
    // Which result comes out depends on whether the cancel or the worker's end is first, so the
    // exact value is left open. A launch is ruled out in either order, because the job was armed
    // without one.
    EXPECT_NE(r, ModJobPoll::kLaunch);
  }
}

}  // namespace
