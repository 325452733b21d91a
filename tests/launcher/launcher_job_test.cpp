// The prepare job over fake host callbacks that wait on a latch, report
// progress from the job thread and return a chosen result.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "launcher/model/discs_bios.h"
#include "launcher/model/job.h"
#include "launcher/model/model_init.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/fakes/fake_jobs.h"
#include "tests/launcher/launcher_media_test_util.h"
#include "mods/contract/mod_provider.h"

namespace {

// Starts each test with a reset set of fake callbacks and a model that has a game image picked.
// The launcher calls the fakes from its job thread; results reach the model when the test polls.
class Job : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    fake_jobs().reset();
    m_ = new_model();
    fake_jobs_install(m_.get());
    m_->codegen_offered = 1;
    launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "game.sfc");
    m_->game_image_chosen = 1;
    // The size must not be "--", which launcher_generate_blocker() takes to mean that no image was
    // selected.
    launcher_copy_text(m_->game_image_size_text, sizeof m_->game_image_size_text, "1.0 MiB");
  }
  // The order matters. A held callback is released first so that its thread can end, then polling
  // takes in the result. Only after that is the thread starter put back and the directory removed,
  // when no job should be using them.
  void TearDown() override {
    fake_jobs().release();
    fake_jobs_poll_until_idle(m_.get());
    launcher_job_thread_start_set(nullptr);
    HostTempDir::TearDown();
  }
  ModelPtr m_;
};

// The callback reports success but no result is set. A prepare without an output path counts as
// failed, and since the host gave no reason the general text is shown.
TEST_F(Job, APrepareWithAnEmptyResultFails) {
  launcher_prepare_system_media(m_.get(), "game.sfc");
  EXPECT_STREQ(m_->job_status, "Preparing disc image…");
  ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
  EXPECT_STREQ(m_->media_error, "Disc prepare failed.");
  EXPECT_STREQ(m_->job_status, "");
  EXPECT_EQ(m_->media_prepared, 0);
}

TEST_F(Job, ThePlainPrepareWhenNoProgressFormIsOffered) {
  // Without the form that reports progress, the launcher falls back to the plain callback.
  m_->generate_hook = nullptr;
  fake_jobs().result = "out.sfc";
  launcher_prepare_system_media(m_.get(), "game.sfc");
  ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
  EXPECT_EQ(fake_jobs().calls, (std::vector<std::string>{"prepare-plain:game.sfc", "prepared-image:out.sfc"}));
  // The prepared file takes the place of the picked image, so later jobs start from it.
  EXPECT_STREQ(m_->game_image_path, "out.sfc");
  EXPECT_STREQ(m_->job_status, "Disc ready.");
  EXPECT_EQ(m_->media_prepared, 1);
}

TEST_F(Job, ChainingStartsTheRebuildAtOnceKeepingTheTitle) {
  // This flag makes a successful prepare go straight on to a rebuild.
  m_->build_after_generate = 1;
  fake_jobs().result = "out.sfc";
  fake_jobs().hold();
  launcher_start_job(m_.get(), LAUNCHER_JOB_PREPARE, "game.sfc", "Generate & rebuild", "Generating…");
  fake_jobs().release();
  // Polling starts the rebuild, so the loop must poll while it waits for the third recorded call.
  // It gives up after 5,000 turns of about 1 ms.
  for (int i = 0; i < 5000 && fake_jobs().call_count() < 3; ++i) {
    launcher_poll_job(m_.get());
    usleep(1000);
  }
  fake_jobs().hold();
  EXPECT_EQ(m_->job_running, 1);
  // The title belongs to the whole chain and stays, while the status moves on to the second step.
  EXPECT_STREQ(m_->job_title, "Generate & rebuild");
  EXPECT_STREQ(m_->job_status, "Building game…");
  ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
  // The rebuild is given out.sfc, the output of the prepare, and not the game.sfc that the chain
  // began with.
  EXPECT_EQ(fake_jobs().calls,
            (std::vector<std::string>{"prepare:game.sfc", "prepared-image:out.sfc", "rebuild:out.sfc"}));
  EXPECT_STREQ(m_->prepared_output_path, "out.sfc");
  EXPECT_STREQ(m_->job_status, "Build complete.");
}

// The latch keeps the first job running while the further requests arrive. They are dropped, not
// queued. With no result set the prepare then fails, so no rebuild follows either and one call
// remains.
TEST_F(Job, ASecondGenerateWhileAJobRunsDoesNothing) {
  fake_jobs().hold();
  launcher_generate_and_rebuild(m_.get());
  launcher_generate_and_rebuild(m_.get());
  launcher_request_rebuild(m_.get());
  fake_jobs().release();
  ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
  EXPECT_EQ(fake_jobs().calls, (std::vector<std::string>{"prepare:game.sfc"}));
}

TEST_F(Job, ANegativeFractionKeepsTheShownFractionButTakesTheText) {
  fake_jobs().hold();
  launcher_start_rebuild(m_.get());
  // The job pointer is read only after the callback has been entered, since it is the callback
  // that supplies it.
  ASSERT_TRUE(fake_jobs().wait_calls(1));
  void* job = fake_jobs().job;
  // Joining the thread makes sure the progress has been posted before the poll. The model itself
  // changes only in launcher_poll_job(), on the thread that polls.
  std::thread([job] { launcher_job_progress(job, "Half way", 0.5f); }).join();
  launcher_poll_job(m_.get());
  EXPECT_FLOAT_EQ(m_->job_progress, 0.5f);
  EXPECT_STREQ(m_->job_status, "Half way");
  // A negative fraction means that the amount done is unknown. The bar stays at 0.5 instead of
  // jumping back, and the text is replaced.
  std::thread([job] { launcher_job_progress(job, "Still going", -1.0f); }).join();
  launcher_poll_job(m_.get());
  EXPECT_FLOAT_EQ(m_->job_progress, 0.5f);
  EXPECT_STREQ(m_->job_status, "Still going");
  fake_jobs().answer = 0;
  fake_jobs().release();
  ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
  // Once the job has ended the fraction returns to -1, so the next job does not begin with an old
  // value.
  EXPECT_FLOAT_EQ(m_->job_progress, -1.0f);
  EXPECT_STREQ(m_->media_error, "Rebuild failed.");
}

// Progress from a second thread while the main thread polls every 16 ms
// (the ThreadSanitizer build runs this too).
TEST_F(Job, ProgressFromTheJobThreadWhileTheMainThreadPolls) {
  // Twenty steps from 0.05 to 1.0 give the job thread repeated writes that can meet the polls.
  for (int i = 1; i <= 20; ++i) fake_jobs().progress.push_back({"step " + std::to_string(i), i / 20.0f});
  fake_jobs().result = "new.exe";
  launcher_start_rebuild(m_.get());
  // 300 turns of 16 ms bound the wait to about five seconds, so a job that hangs fails the check
  // below instead of blocking the run.
  for (int i = 0; i < 300 && m_->job_running; ++i) {
    launcher_poll_job(m_.get());
    usleep(16000);
  }
  EXPECT_EQ(m_->job_running, 0);
  EXPECT_STREQ(m_->prepared_output_path, "new.exe");
}

// Asking is what uses up a report: the same text is given out twice and then held back. A
// different text starts a new count, and an empty one is not reported.
TEST_F(Job, ANewErrorIsReportedTwiceThenNotUntilItChanges) {
  launcher_copy_text(m_->media_error, sizeof m_->media_error, "Broken.");
  EXPECT_TRUE(launcher_take_media_error(m_.get()));
  EXPECT_TRUE(launcher_take_media_error(m_.get()));
  EXPECT_FALSE(launcher_take_media_error(m_.get()));
  launcher_copy_text(m_->media_error, sizeof m_->media_error, "Broken again.");
  EXPECT_TRUE(launcher_take_media_error(m_.get()));
  m_->media_error[0] = 0;
  EXPECT_FALSE(launcher_take_media_error(m_.get()));
  launcher_copy_text(m_->media_error, sizeof m_->media_error, "Broken again.");
  EXPECT_TRUE(launcher_take_media_error(m_.get()));
}

// Has the signature of pthread_create but starts nothing and returns an error, which lets a test
// take the path of a failed start.
int refuse_thread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }

// The import is split in two. The request marks the job as running and sets the title; the thread
// starts when launcher_start_pending_resource_import() is called.
TEST_F(Job, AResourceImportStartsOnTheNextPassAndReportsAFailedStart) {
  RecompLauncherCModProvider provider{};
  provider.further[LAUNCHER_PROVIDER_RESOURCE_IMPORT] = reinterpret_cast<void*>(fake_resource_import);
  m_->mod_provider = &provider;
  launcher_import_mod_resource(m_.get(), "pkg", "feat", "res", "/data/files");
  EXPECT_EQ(m_->job_running, 1);
  EXPECT_STREQ(m_->job_title, "Importing game content");
  // The 20 ms give a thread started too early the time to record its call, so the zero below means
  // something.
  usleep(20000);
  EXPECT_EQ(fake_jobs().call_count(), 0u);
  launcher_start_pending_resource_import(m_.get());
  ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
  EXPECT_EQ(fake_jobs().calls, (std::vector<std::string>{"resource:pkg/feat/res:/data/files:game.sfc"}));
  EXPECT_STREQ(m_->status_line, "Content imported. Changes apply on PLAY.");

  launcher_job_thread_start_set(refuse_thread);
  launcher_import_mod_resource(m_.get(), "pkg", "feat", "res", "/data/files");
  launcher_start_pending_resource_import(m_.get());
  // The request had already set job_running, so a failed start has to clear it again, or the
  // launcher would wait for a job that does not exist.
  EXPECT_EQ(m_->job_running, 0);
  EXPECT_STREQ(m_->media_error, "Failed to start prepare thread.");
  EXPECT_STREQ(m_->status_line, "Failed to start prepare thread.");

  launcher_job_thread_start_set(nullptr);
  // An id of 96 characters is refused before anything is started; it is not cut short, as a cut id
  // could name another package.
  std::string long_id(96, 'x');
  launcher_import_mod_resource(m_.get(), long_id.c_str(), "feat", "res", "/data/files");
  EXPECT_STREQ(m_->status_line, "The selected resource path is too long or invalid.");
  m_->game_image_path[0] = 0;
  launcher_import_mod_resource(m_.get(), "pkg", "feat", "res", "/data/files");
  EXPECT_STREQ(m_->status_line, "Select your game image before importing content.");
  EXPECT_EQ(m_->job_running, 0);
}

// One row per job kind and outcome. The fields from status onwards are the values expected in the
// model after the job: prepared for media_prepared, output for prepared_output_path, wizard for
// setup_wizard_open.
struct KindCase {
  const char* name;
  void (*start)(LauncherModel*);
  bool success;
  const char* status;
  const char* error;
  bool prepared;
  const char* output;
  bool wizard;
  int action;
};

void start_rebuild(LauncherModel* m) { launcher_start_rebuild(m); }
void start_fmv_optimise(LauncherModel* m) { launcher_start_fmv_optimize(m); }
void start_fmv_timing(LauncherModel* m) { launcher_start_fmv_timing(m); }
// The BIOS job takes its input from the settings and has no path argument, so the path is stored
// first.
void start_bios(LauncherModel* m) {
  launcher_copy_text(m->settings.bios_path, sizeof m->settings.bios_path, "bios.bin");
  launcher_start_bios_prepare(m);
}
void start_prepare(LauncherModel* m) { launcher_prepare_system_media(m, "game.sfc"); }

TEST_F(Job, EachKindsSuccessAndFailure) {
  const KindCase cases[] = {
      {"prepare ok", start_prepare, true, "Disc ready.", "", true, "", false, 0},
      {"prepare failed", start_prepare, false, "", "host said no", false, "", true, 0},
      {"rebuild ok", start_rebuild, true, "Build complete — restarting…", "", true, "new.exe", false, 3},
      {"rebuild failed", start_rebuild, false, "", "Rebuild failed.", false, "", true, 0},
      {"fmv ok", start_fmv_optimise, true, "FMV optimize complete — restarting…", "", true, "new.exe", false, 3},
      {"fmv failed", start_fmv_optimise, false, "", "FMV optimize failed.", false, "", true, 0},
      {"timing ok", start_fmv_timing, true, "FMV timing applied — restarting…", "", true, "new.exe", false, 3},
      {"timing failed", start_fmv_timing, false, "", "FMV timing apply failed.", false, "", true, 0},
      {"bios ok", start_bios, true, "BIOS ready.", "", false, "", true, 0},
      {"bios failed", start_bios, false, "", "BIOS prepare failed.", false, "", true, 0},
  };
  for (const KindCase& c : cases) {
    fake_jobs().reset();
    // A new model for each row keeps the results of the last job out of this one. It comes without
    // callbacks, so the fakes are installed again.
    m_ = new_model();
    fake_jobs_install(m_.get());
    m_->codegen_offered = 1;
    // With this set, a successful build ends in the "restarting…" texts and action 3; the chaining
    // test leaves it off and gets "Build complete."
    m_->relaunch_after_build = 1;
    // The setup wizard is waiting to come back. The rows show when it does: after each failure,
    // and after a BIOS prepare, which is one step of the setup and not its end.
    m_->wizard_resume_pending = 1;
    launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "game.sfc");
    m_->game_image_chosen = 1;
    fake_jobs().answer = c.success ? 1 : 0;
    // A row without an expected output still returns out.sfc on success, because a prepare with an
    // empty result would count as failed.
    fake_jobs().result = c.success ? (c.output[0] ? c.output : "out.sfc") : "";
    // One row passes a reason from the host, which must be shown as it stands. The other failures
    // leave it empty and get the text of their own kind.
    fake_jobs().error = std::string(c.error) == "host said no" ? "host said no" : "";
    c.start(m_.get());
    ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get())) << c.name;
    EXPECT_STREQ(m_->job_status, c.status) << c.name;
    EXPECT_STREQ(m_->media_error, c.error) << c.name;
    EXPECT_EQ(m_->media_prepared, c.prepared) << c.name;
    EXPECT_STREQ(m_->prepared_output_path, c.output) << c.name;
    EXPECT_EQ(m_->setup_wizard_open, c.wizard) << c.name;
    EXPECT_EQ(m_->action, c.action) << c.name;
  }
}

// Both turns install the same pack. In game the message also asks for a restart, as the running
// game does not use the new content yet.
TEST_F(Job, DlcImportInAndOutOfTheGame) {
  for (int ingame = 0; ingame < 2; ++ingame) {
    m_->ingame_mode = (uint8_t)ingame;
    // The job does not depend on who set this flag, but it has to clear it when it ends.
    m_->dlc_busy = 1;
    launcher_start_job(m_.get(), LAUNCHER_JOB_DLC_IMPORT, "pack.dlc", "Importing DLC", "");
    ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
    EXPECT_EQ(m_->dlc_busy, 0);
    EXPECT_EQ(m_->dlc_failed, 0);
    EXPECT_STREQ(m_->dlc_path, "pack.dlc");
    EXPECT_STREQ(m_->dlc_message, ingame ? "DLC installed. Restart the game to use it." : "DLC installed.");
    EXPECT_STREQ(m_->job_title, "");
  }
  fake_jobs().answer = 0;
  launcher_start_job(m_.get(), LAUNCHER_JOB_DLC_IMPORT, "pack.dlc", "Importing DLC", "");
  ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
  EXPECT_EQ(m_->dlc_failed, 1);
  EXPECT_STREQ(m_->dlc_message, "DLC import failed.");
  // A missing callback does not stop the job from starting; it ends as a failure with its own
  // text.
  m_->dlc_import_hook = nullptr;
  launcher_start_job(m_.get(), LAUNCHER_JOB_DLC_IMPORT, "pack.dlc", "Importing DLC", "");
  ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
  EXPECT_STREQ(m_->dlc_message, "No DLC import callback.");
}

// The recorded call reads toolchain, mode, zip path. Mode 0 covers the system's tools and a chosen
// zip, 1 a download, 2 an update. The system's tools win when a download is allowed too, and a
// download ignores a chosen zip: with tc.zip set, the second row still passes "(none)".
TEST_F(Job, EnsureToolchainModesTextsAndSources) {
  struct Case {
    bool system, download, update;
    const char* zip;
    const char* call;
    const char* title;
    const char* status;
  } cases[] = {
      {true, true, false, "", "toolchain:0:(none)", "Checking build tools…",
       "Checking for CMake, Ninja, Python 3 and Clang or GCC…"},
      {false, true, false, "tc.zip", "toolchain:1:(none)", "Installing build tools…", "Downloading portable cmake/clang…"},
      {false, true, true, "", "toolchain:2:(none)", "Updating build tools…", "Downloading toolchain update…"},
      {false, false, false, "tc.zip", "toolchain:0:tc.zip", "Installing build tools…", "Installing toolchain from zip…"},
  };
  for (const Case& c : cases) {
    fake_jobs().reset();
    m_->toolchain_managed = 1;
    // An update applies to tools that are already there, so both flags are set together.
    m_->toolchain_ready = c.update;
    m_->toolchain_update_available = c.update;
    m_->toolchain_use_system = c.system;
    m_->toolchain_auto_download = c.download;
    launcher_copy_text(m_->toolchain_zip_path, sizeof m_->toolchain_zip_path, c.zip);
    // The latch keeps the callback from ending before the title and the status of the start are
    // checked.
    fake_jobs().hold();
    launcher_ensure_toolchain(m_.get());
    EXPECT_STREQ(m_->job_title, c.title) << c.call;
    EXPECT_STREQ(m_->job_status, c.status) << c.call;
    fake_jobs().release();
    ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
    EXPECT_EQ(fake_jobs().calls, (std::vector<std::string>{c.call}));
    EXPECT_STREQ(m_->job_status, "Build tools ready — continue with BIOS and disc.");
    EXPECT_EQ(m_->toolchain_ready, 1);
    EXPECT_EQ(m_->setup_tools_done, 1);
  }
  // Nothing chosen; then present tools need no job.
  fake_jobs().reset();
  m_->toolchain_ready = 0;
  m_->toolchain_update_available = 0;
  m_->toolchain_use_system = 0;
  m_->toolchain_auto_download = 0;
  m_->toolchain_zip_path[0] = 0;
  launcher_ensure_toolchain(m_.get());
  EXPECT_STREQ(m_->media_error, "Select a cmake-clang-v1 toolchain zip, or enable automatic download.");
  // Tools found on disk settle the request without a thread, and the error left by the request
  // before is cleared.
  fake_jobs().tools_present = 1;
  launcher_ensure_toolchain(m_.get());
  EXPECT_EQ(m_->job_running, 0);
  EXPECT_STREQ(m_->job_status, "Using existing portable toolchain.");
  EXPECT_STREQ(m_->media_error, "");
  m_->toolchain_ready = 0;
  fake_jobs().tools_present = 0;
  m_->install_toolchain_hook = nullptr;
  launcher_ensure_toolchain(m_.get());
  EXPECT_STREQ(m_->media_error, "Toolchain install is not available in this build.");
  // None of the three requests since the reset may have reached the install callback.
  EXPECT_TRUE(fake_jobs().calls.empty());
}

// The obstacles are piled up from the least to the most urgent, and each check expects the newest
// one. Read from the bottom, the order is: running job, no callback, no image, missing discs,
// refused verdict.
TEST_F(Job, GenerateBlockerTextsInOrder) {
  m_->bios_required = 1;
  m_->bios_needs_build = 1;
  launcher_copy_text(m_->settings.bios_path, sizeof m_->settings.bios_path, "bios.bin");
  m_->bios_prepare_hook = nullptr;
  m_->disc_identity_by_host = 1;
  m_->disc_verdict = 3;
  EXPECT_STREQ(launcher_generate_blocker(m_.get()), "Disc image not accepted");
  m_->disc_slot_count = 2;
  EXPECT_STREQ(launcher_generate_blocker(m_.get()), "Locate every disc of the set first");
  launcher_copy_text(m_->game_image_size_text, sizeof m_->game_image_size_text, "--");
  EXPECT_STREQ(launcher_generate_blocker(m_.get()), "Select a disc image first");
  // Both callbacks must go, since the plain one alone is enough to generate.
  m_->generate_hook = nullptr;
  m_->prepare_plain_hook = nullptr;
  EXPECT_STREQ(launcher_generate_blocker(m_.get()), "Generate is unavailable (project/SDK not found)");
  m_->job_running = 1;
  EXPECT_STREQ(launcher_generate_blocker(m_.get()), "Wait for the current job to finish");
  m_->job_running = 0;
  fake_jobs_install(m_.get());
  // The refused verdict, the two slots and the "--" have not been put back by this test. A BIOS
  // that has to be built and can be is prepared first, so they do not block it.
  EXPECT_EQ(launcher_generate_blocker(m_.get()), nullptr);  // a BIOS prepare callback
  m_->bios_needs_build = 0;
  m_->bios_prepare_hook = nullptr;
  EXPECT_EQ(launcher_generate_blocker(m_.get()), nullptr);
  // A null text alone does not mean that generation can start: launcher_can_generate() still says
  // no here.
  EXPECT_FALSE(launcher_can_generate(m_.get()));
}

// The model is first made complete, then each case spoils one condition in a copy. A single broken
// condition must be enough to make the setup incomplete.
TEST_F(Job, SetupCompleteOverADiscConsole) {
  m_->bios_required = 1;
  m_->bios_usable = 1;
  m_->wizard_manages_generation = 1;
  m_->media_prepared = 1;
  m_->disc_identity_by_host = 1;
  m_->disc_verdict = 1;
  EXPECT_TRUE(launcher_setup_complete(m_.get()));
  struct Case {
    const char* name;
    void (*spoil)(LauncherModel*);
  } cases[] = {
      {"job", [](LauncherModel* m) { m->job_running = 1; }},
      {"no image", [](LauncherModel* m) { m->game_image_chosen = 0; }},
      {"bios", [](LauncherModel* m) { m->bios_usable = 0; }},
      {"discs", [](LauncherModel* m) { m->disc_slot_count = 2; }},
      {"not prepared", [](LauncherModel* m) { m->media_prepared = 0; }},
      {"verdict", [](LauncherModel* m) { m->disc_verdict = 0; }},
  };
  for (const Case& c : cases) {
    // The copy is plain bytes and shares the pointers of the original, so it is given back with
    // free() and not torn down as a model.
    LauncherModel* copy = (LauncherModel*)std::malloc(sizeof(LauncherModel));
    std::memcpy(copy, m_.get(), sizeof(LauncherModel));
    c.spoil(copy);
    EXPECT_FALSE(launcher_setup_complete(copy)) << c.name;
    std::free(copy);
  }
}

// The same test over the PlayStation-like host as initialisation takes it
// over: a BIOS needed, two discs, generation in the wizard's hands.
TEST_F(Job, SetupCompleteOverThePlayStationHost) {
  FakeHost host;
  fake_host_playstation(host);
  host.config.codegen_enabled = 1;
  host.config.codegen_required = 1;
  // Only the first disc exists at the start; the second is written later to show the difference it
  // makes.
  write(path("disc1.cue"), "FILE");
  LauncherModel* m = launcher_model_new();
  ASSERT_NE(m, nullptr);
  launcher_model_init(m, nullptr, host.get(), nullptr);
  ASSERT_EQ(m->disc_slot_count, 2);
  for (int i = 0; i < 2; ++i)  // the discs as chosen
    launcher_copy_text(m->disc_slot_paths[i], sizeof m->disc_slot_paths[i], path(host.discs[i].default_path).c_str());
  m->game_image_chosen = 1;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, m->disc_slot_paths[0]);
  m->bios_usable = 1;
  m->media_prepared = 1;
  m->disc_identity_by_host = 1;
  m->disc_verdict = 1;
  ASSERT_EQ(m->bios_required, 1);
  ASSERT_EQ(m->wizard_manages_generation, 1);
  EXPECT_FALSE(launcher_setup_complete(m));  // the second disc is missing
  write(path("disc2.cue"), "FILE");
  // Nothing in the model has changed since the last check, so the answer follows the files on disk
  // at the time of the call.
  EXPECT_TRUE(launcher_setup_complete(m));
  m->bios_usable = 0;
  EXPECT_FALSE(launcher_setup_complete(m));
  m->bios_usable = 1;
  m->media_prepared = 0;
  EXPECT_FALSE(launcher_setup_complete(m));
  m->media_prepared = 1;
  m->disc_verdict = 3;
  EXPECT_FALSE(launcher_setup_complete(m));
  // Verdicts 1 and 2 let the setup finish, while 3, and 0 in the test before, do not.
  m->disc_verdict = 2;
  EXPECT_TRUE(launcher_setup_complete(m));
  launcher_model_free(m);
}

// Releasing cuts the tie between the job and its model while the thread goes on. The result is
// then dropped, so a late job cannot write into a model that may be gone.
TEST_F(Job, AReleasedModelNeverGetsItsResult) {
  fake_jobs().hold();
  launcher_start_rebuild(m_.get());
  launcher_job_release_model(m_.get());
  EXPECT_TRUE(launcher_job_owned());  // the thread still runs
  fake_jobs().release();
  // The wait does not poll: the job must let go of its state by itself, as no owner is left to
  // collect it.
  for (int i = 0; i < 5000 && launcher_job_owned(); ++i) usleep(1000);
  EXPECT_FALSE(launcher_job_owned());
  launcher_poll_job(m_.get());
  EXPECT_EQ(m_->job_running, 1);  // nothing applied to the forgotten owner
  // No result will come to clear this flag, so it is cleared by hand; TearDown polls until the
  // model is idle.
  m_->job_running = 0;
}

}  // namespace

namespace {

TEST_F(Job, TheBiosSwitchRebuildKeepsTheRollbackPathAndFinishingSetupClosesTheWizard) {
  launcher_copy_text(m_->settings.bios_path, sizeof m_->settings.bios_path, "old.bin");
  launcher_copy_text(m_->bios_switch_path, sizeof m_->bios_switch_path, "new.bin");
  m_->bios_switch_requested = 1;
  fake_jobs().hold();
  launcher_rebuild_for_bios_switch(m_.get());
  EXPECT_EQ(m_->bios_switch_requested, 0);
  EXPECT_EQ(m_->bios_switch_pending, 1);
  EXPECT_STREQ(m_->bios_previous_path, "old.bin");
  EXPECT_STREQ(m_->settings.bios_path, "new.bin");
  EXPECT_STREQ(m_->job_title, "Prepare this BIOS");  // a BIOS prepare callback comes first
  fake_jobs().release();
  ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
  EXPECT_EQ(fake_jobs().calls, (std::vector<std::string>{"bios:new.bin"}));
  m_->setup_wizard_open = 1;
  launcher_copy_text(m_->media_error, sizeof m_->media_error, "x");
  // Finishing the setup also clears the error text, so an old message does not reappear outside
  // the wizard.
  launcher_finish_setup(m_.get());
  EXPECT_EQ(m_->setup_wizard_open, 0);
  EXPECT_STREQ(m_->media_error, "");
}

}  // namespace

namespace {

// A BIOS the build must carry first: chosen, confirmed, then kept when the
// job succeeds and rolled back when it fails.
bool needs_build_hook(const char* path, void* record) {
  auto* check = static_cast<LauncherBiosCheck*>(record);
  check->retail_accepted = 1;
  // Paths containing "new" need a build and old.bin does not, so the flag later tells which of the
  // two was inspected last.
  check->needs_build = std::strstr(path, "new") != nullptr;
  return true;
}

// Success and failure run on the same model, one after the other, so each turn puts old.bin back
// first. Either way the switch must end with no pending flag and no previous path.
TEST_F(Job, TheBiosTrialIsCommittedOrRevertedByItsJob) {
  for (const bool success : {true, false}) {
    fake_jobs().reset();
    m_->bios_required = 1;
    m_->bios_inspect_hook = needs_build_hook;
    m_->cfg_writes_forbidden = 1;
    launcher_copy_text(m_->settings.bios_path, sizeof m_->settings.bios_path, "old.bin");
    launcher_choose_bios(m_.get(), "new.bin");
    // Choosing a BIOS that needs a build only files a request; the switch itself waits for
    // launcher_rebuild_for_bios_switch().
    ASSERT_EQ(m_->bios_switch_requested, 1);
    fake_jobs().answer = success ? 1 : 0;
    fake_jobs().result = success ? "ok" : "";
    launcher_rebuild_for_bios_switch(m_.get());
    EXPECT_EQ(m_->bios_switch_pending, 1);
    ASSERT_TRUE(fake_jobs_poll_until_idle(m_.get()));
    EXPECT_EQ(m_->bios_switch_pending, 0) << success;
    EXPECT_STREQ(m_->settings.bios_path, success ? "new.bin" : "old.bin");
    EXPECT_STREQ(m_->bios_previous_path, "");
    // The value comes from inspecting the path that was kept: new.bin after success gives 1, the
    // restored old.bin gives 0.
    EXPECT_EQ(m_->bios_needs_build, success ? 1 : 0);  // verified again
  }
}

}  // namespace
