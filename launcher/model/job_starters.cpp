// The prepare job's starters, the build-tools operations and the checks the
// setup wizard and the generate button ask.
#include <cstring>

#include "launcher/model/deferred_ops.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/media_files.h"
#include "mods/contract/mod_provider.h"

namespace {

// Null and empty text both count as not given, so the callers need no null test of their own.
bool given(const char* text) { return text && text[0]; }
const char* or_default(const char* host, const char* fallback) { return given(host) ? host : fallback; }

// A size text of "--" counts as no image even while the chosen flag and the path are set.
bool image_chosen(const LauncherModel* m) {
  return m->game_image_chosen && m->game_image_path[0] && std::strcmp(m->game_image_size_text, "--") != 0;
}

// Whether a disc set has a slot whose file does not open.
bool disc_missing(const LauncherModel* m) {
  // A count of 0 or 1 is no set, so nothing is reported here; launcher_generate_blocker tests the
  // single image with image_chosen first. The loop also stops at LAUNCHER_DISC_SLOTS, so a larger
  // count does not ask for a slot past the last.
  if (m->disc_slot_count <= 1) return false;
  for (int i = 0; i < m->disc_slot_count && i < LAUNCHER_DISC_SLOTS; ++i)
    if (!launcher_file_readable(launcher_disc_path(m, i))) return true;
  return false;
}

// The verdict counts only when the host does the identity check; without it no disc is refused
// here, whatever the verdict field holds.
bool disc_refused(const LauncherModel* m) {
  return m->disc_identity_by_host && (m->disc_verdict == 0 || m->disc_verdict == 3);
}

// The three flags are dropped together, so neither the wizard nor a BIOS prompt stays requested
// once generation has gone ahead.
void close_wizard_prompts(LauncherModel* m) {
  m->setup_wizard_open = 0;
  m->bios_switch_requested = 0;
  m->bios_prompt_requested = 0;
}

}  // namespace

extern "C" {

// The running-job test is left to launcher_start_job. The null title keeps the text already in
// job_title, which is why launcher_request_rebuild empties it beforehand.
void launcher_start_rebuild(LauncherModel* model) {
  if (!model) return;
  launcher_start_job(model, LAUNCHER_JOB_REBUILD, model->game_image_path, nullptr,
                     or_default(model->building_text, "Building game…"));
}

void launcher_request_rebuild(LauncherModel* model) {
  if (!model || model->job_running || !model->build_hook) return;
  // Without this, the title of an earlier job would stay over the rebuild, because the starter
  // passes no title.
  model->job_title[0] = 0;
  if (model->game_image_path[0])
    launcher_start_rebuild(model);
  else
    launcher_copy_text(model->media_error, sizeof model->media_error, "Select a ROM before rebuilding.");
}

void launcher_prepare_system_media(LauncherModel* model, const char* source) {
  if (!model || model->job_running || !given(source)) return;
  if (!model->generate_hook && !model->prepare_plain_hook) return;
  // The limit is that of the job record's source field: 511 characters and the terminator fit, 512
  // do not. It is tested before the image or the cfg files change, so a refused path leaves both
  // as they were.
  if (std::strlen(source) >= 512) {
    launcher_copy_text(model->media_error, sizeof model->media_error, "The system source path is too long.");
    return;
  }
  // Without a separate system source, the given file is the game image itself: it is set on the
  // model, unless it is already the current one, and saved before the job starts. With one, the
  // chosen game image stays untouched.
  if (!model->system_source) {
    if (std::strcmp(source, model->game_image_path) != 0) launcher_set_game_image(model, source);
    launcher_write_media_cfg(model);
  }
  // The empty title, unlike a null one, replaces the text left from an earlier job.
  launcher_start_job(model, LAUNCHER_JOB_PREPARE, source, "",
                     or_default(model->generating_text, "Preparing disc image…"));
}

// Picks the first route that applies: undo the BIOS change when generation is not offered, prepare
// the BIOS through its hook, send the user to the wizard for missing tools, prepare the chosen
// image, or open the wizard to get one. The order matters, since the BIOS route needs neither
// tools nor a disc and must come before those tests.
void launcher_generate_and_rebuild(LauncherModel* model) {
  if (!model || model->job_running) return;
  if (!model->codegen_offered) {
    launcher_revert_bios_change(model);
    model->wizard_resume_pending = 0;
    return;
  }
  close_wizard_prompts(model);
  if (model->bios_prepare_hook && model->settings.bios_path[0]) {
    launcher_start_bios_prepare(model);
    return;
  }
  if (model->toolchain_managed) {
    // The hook can only raise the flag: a "no" from it leaves a toolchain already marked ready as
    // it is.
    if (model->tools_available_hook && model->tools_available_hook()) model->toolchain_ready = 1;
    if (!model->toolchain_ready) {
      launcher_resume_setup_wizard(model, 0);
      // With the wizard closed nothing is left to carry the BIOS change on, so it is undone; an
      // open wizard keeps it.
      if (!model->setup_wizard_open) launcher_revert_bios_change(model);
      return;
    }
  }
  if (model->game_image_chosen && model->game_image_path[0] && (model->generate_hook || model->prepare_plain_hook)) {
    // Written here because launcher_prepare_system_media skips the cfg files when the model has a
    // system source.
    launcher_write_media_cfg(model);
    // A local copy, so that the argument does not point into the model, whose image path the
    // callee may set.
    char source[LAUNCHER_IMAGE_PATH];
    launcher_copy_text(source, sizeof source, model->game_image_path);
    launcher_prepare_system_media(model, source);
    return;
  }
  launcher_revert_bios_change(model);
  launcher_resume_setup_wizard(model, 1);
  // Reached without an image or a prepare hook. If the resume did not open the wizard it is opened
  // by hand, with the tools step marked done because the toolchain test above has already passed
  // or does not apply.
  if (!model->setup_wizard_open) {
    model->setup_wizard_open = 1;
    model->setup_tools_done = 1;
  }
}

void launcher_generate_if_allowed(LauncherModel* model) {
  if (!launcher_can_generate(model)) return;
  // Must be set before the call, which closes the wizard and would lose the fact that it was open.
  // Null needs no test here, as launcher_can_generate refuses it.
  if (model->setup_wizard_open) model->wizard_resume_pending = 1;
  launcher_generate_and_rebuild(model);
}

void launcher_rebuild_for_bios(LauncherModel* model) {
  if (!model || model->job_running) return;
  // Cleared here as well, because launcher_generate_and_rebuild returns before closing the prompts
  // when generation is not offered.
  model->bios_prompt_requested = 0;
  launcher_generate_and_rebuild(model);
}

void launcher_rebuild_for_bios_switch(LauncherModel* model) {
  if (!model || model->job_running) return;
  model->bios_switch_requested = 0;
  // The old path is saved before the new one overwrites it; in the other order both fields would
  // hold the new path and there would be nothing to go back to. The BIOS is verified after the
  // swap, so the check sees the new file, and before generation starts.
  launcher_copy_text(model->bios_previous_path, sizeof model->bios_previous_path, model->settings.bios_path);
  launcher_copy_text(model->settings.bios_path, sizeof model->settings.bios_path, model->bios_switch_path);
  model->bios_switch_pending = 1;
  launcher_verify_bios(model);
  launcher_generate_and_rebuild(model);
}

void launcher_finish_setup(LauncherModel* model) {
  // Also covers a null model and a running job, so the fields below can be used without another
  // test.
  if (!launcher_setup_complete(model)) return;
  launcher_write_media_cfg(model);
  model->setup_wizard_open = 0;
  model->job_status[0] = 0;
  model->media_error[0] = 0;
}

void launcher_start_bios_prepare(LauncherModel* model) {
  if (!model || model->job_running || !model->bios_prepare_hook || !model->settings.bios_path[0]) return;
  launcher_start_job(model, LAUNCHER_JOB_BIOS_PREPARE, model->settings.bios_path, launcher_bios_prepare_title(model),
                     or_default(model->bios_prepare_text, "Compiling your BIOS for this build…"));
}

void launcher_request_fmv_optimize(LauncherModel* model) {
  // Raises a flag and starts nothing; launcher_start_fmv_optimize does the work and
  // launcher_cancel_fmv_optimize takes the request back.
  if (model && !model->job_running && model->fmv_optimise_hook) model->fmv_optimize_requested = 1;
}
void launcher_cancel_fmv_optimize(LauncherModel* model) {
  if (model) model->fmv_optimize_requested = 0;
}
void launcher_start_fmv_optimize(LauncherModel* model) {
  // Tested again although the request did so, since a job may have begun in between. Returning
  // here leaves the request standing.
  if (!model || model->job_running || !model->fmv_optimise_hook) return;
  // Cleared before the image test, so a start without an image uses up the request and leaves just
  // the error text.
  model->fmv_optimize_requested = 0;
  if (!model->game_image_path[0]) {
    launcher_copy_text(model->media_error, sizeof model->media_error, "Select a disc image before optimizing FMV.");
    return;
  }
  launcher_start_job(model, LAUNCHER_JOB_FMV_OPTIMIZE, model->game_image_path, "Optimize FMV Playback",
                     or_default(model->fmv_optimise_text, "Optimizing FMV (instrument → train → rebuild)…"));
}

void launcher_request_fmv_timing(LauncherModel* model) {
  // The same request, cancel and start steps as for the FMV optimization, with a flag and hook of
  // their own.
  if (model && !model->job_running && model->fmv_timing_hook) model->fmv_timing_requested = 1;
}
void launcher_cancel_fmv_timing(LauncherModel* model) {
  if (model) model->fmv_timing_requested = 0;
}
void launcher_start_fmv_timing(LauncherModel* model) {
  if (!model || model->job_running || !model->fmv_timing_hook) return;
  model->fmv_timing_requested = 0;
  if (!model->game_image_path[0]) {
    launcher_copy_text(model->media_error, sizeof model->media_error,
                       "Select a disc image before applying FMV timing.");
    return;
  }
  launcher_start_job(model, LAUNCHER_JOB_FMV_TIMING, model->game_image_path, "Apply FMV Timing Opt",
                     or_default(model->fmv_timing_text, "Regenerating sources and rebuilding…"));
}

// An unmanaged toolchain, or no model, needs no choice. Ready tools are enough unless an update is
// wanted: with ready 1, update available 1 and keep current 0, the answer still depends on
// automatic download or a zip path.
bool launcher_toolchain_source_chosen(const LauncherModel* model) {
  if (!model || !model->toolchain_managed) return true;
  if (model->job_running) return false;
  bool update_wanted = model->toolchain_update_available && !model->toolchain_keep_current;
  if (model->toolchain_ready && !update_wanted) return true;
  return model->toolchain_auto_download || model->toolchain_zip_path[0];
}

void launcher_ensure_toolchain(LauncherModel* model) {
  if (!model || model->job_running) return;
  if (!model->toolchain_managed) {
    model->toolchain_ready = 1;
    model->setup_tools_done = 1;
    return;
  }
  bool update_wanted = model->toolchain_update_available && !model->toolchain_keep_current;
  // A wanted update makes this false even when tools are installed, so the install below runs.
  // Otherwise the ready flag is enough and the hook is asked only when it is not set.
  bool present = !update_wanted &&
                 (model->toolchain_ready || (model->tools_available_hook && model->tools_available_hook()));
  if (present) {
    model->toolchain_ready = 1;
    model->setup_tools_done = 1;
    model->media_error[0] = 0;
    launcher_copy_text(model->job_status, sizeof model->job_status,
                       model->toolchain_use_system ? "Using existing build tools." : "Using existing portable toolchain.");
    return;
  }
  if (!model->install_toolchain_hook) {
    launcher_copy_text(model->media_error, sizeof model->media_error, "Toolchain install is not available in this build.");
    return;
  }
  if (!launcher_toolchain_source_chosen(model)) {
    launcher_copy_text(model->media_error, sizeof model->media_error,
                       "Select a cmake-clang-v1 toolchain zip, or enable automatic download.");
    return;
  }
  bool system = model->toolchain_use_system;
  // System tools win over downloading. With use system 0, auto download 1 and an update wanted,
  // the mode below is 2; without the update it is 1; with use system 1 it is 0.
  bool download = !system && model->toolchain_auto_download;
  const char* title = system ? "Checking build tools…" : update_wanted ? "Updating build tools…" : "Installing build tools…";
  const char* status = system     ? "Checking for CMake, Ninja, Python 3 and Clang or GCC…"
                       : download ? (update_wanted ? "Downloading toolchain update…" : "Downloading portable cmake/clang…")
                                  : "Installing toolchain from zip…";
  LauncherJobInputs inputs = {};
  inputs.toolchain_mode = download ? (update_wanted ? 2 : 1) : 0;
  // A zip path left from an earlier choice is not passed on while automatic download is set.
  inputs.toolchain_zip = !model->toolchain_auto_download && model->toolchain_zip_path[0] ? model->toolchain_zip_path : nullptr;
  launcher_start_job_with(model, LAUNCHER_JOB_TOOLCHAIN, "", title, status, &inputs);
}

void launcher_keep_current_toolchain(LauncherModel* model) {
  if (!model || !model->toolchain_managed || !model->toolchain_ready || !model->toolchain_update_available) return;
  // Turns off the wanted update in both launcher_ensure_toolchain and
  // launcher_toolchain_source_chosen, so the installed tools count as present again.
  model->toolchain_keep_current = 1;
  model->setup_tools_done = 1;
  model->media_error[0] = 0;
  launcher_copy_text(model->job_status, sizeof model->job_status,
                     "Keeping current toolchain — continue with BIOS and disc.");
}

void launcher_import_mod_resource(LauncherModel* model, const char* package_id, const char* feature_id,
                                  const char* resource_id, const char* path) {
  if (!model || model->job_running) return;
  const RecompLauncherCModProvider* p = model->mod_provider;
  // A provider without this slot is passed over silently; the later refusals explain themselves in
  // status_line.
  if (!p || !p->further[LAUNCHER_PROVIDER_RESOURCE_IMPORT]) return;
  const char* game = launcher_game_path(model);
  if (!given(game)) {
    launcher_copy_text(model->status_line, sizeof model->status_line,
                       "Select your game image before importing content.");
    return;
  }
  // The limits are the sizes of the job record's fields, terminator included: an id of 95
  // characters passes, one of 96 is refused. Ids may be empty but not null, while the path must
  // hold text.
  bool valid = package_id && feature_id && resource_id && given(path) && std::strlen(package_id) < 96 &&
               std::strlen(feature_id) < 96 && std::strlen(resource_id) < 96 && std::strlen(path) < 1024 &&
               std::strlen(game) < 512;
  if (!valid) {
    launcher_copy_text(model->status_line, sizeof model->status_line,
                       "The selected resource path is too long or invalid.");
    return;
  }
  LauncherJobInputs inputs = {0, nullptr, package_id, feature_id, resource_id, path};
  launcher_start_job_with(model, LAUNCHER_JOB_RESOURCE_IMPORT, game, "Importing game content",
                          "Checking your files and preparing content...", &inputs);
}

// Lets each new error through twice. A new text sets the count to 2, so two calls return true (2
// to 1, 1 to 0) and later ones false while the text stays the same. An emptied media_error resets
// both fields, so the same text set again afterwards is shown again.
bool launcher_take_media_error(LauncherModel* model) {
  if (!model) return false;
  if (!model->media_error[0]) {
    model->shown_error[0] = 0;
    model->shown_error_repeats = 0;
    return false;
  }
  if (std::strcmp(model->media_error, model->shown_error) != 0) {
    launcher_copy_text(model->shown_error, sizeof model->shown_error, model->media_error);
    model->shown_error_repeats = 2;
  }
  if (model->shown_error_repeats <= 0) return false;
  --model->shown_error_repeats;
  return true;
}

bool launcher_offers_generate(const LauncherModel* model) {
  return model && model->codegen_offered && !model->wizard_manages_generation &&
         (model->generate_hook || model->prepare_plain_hook);
}

bool launcher_bios_needs_build(const LauncherModel* model) {
  return model && model->codegen_offered && model->bios_required && model->settings.bios_path[0] &&
         model->bios_needs_build;
}

bool launcher_bios_can_prepare(const LauncherModel* model) {
  return model && model->codegen_offered && model->bios_prepare_hook;
}

const char* launcher_bios_prepare_title(const LauncherModel* model) {
  (void)model;  // the host names no title of its own
  return "Prepare this BIOS";
}

const char* launcher_bios_prepare_text(const LauncherModel* model) {
  return or_default(model ? model->bios_prepare_text : nullptr,
                    "This BIOS is not part of the build yet. Preparing it compiles a backend from your own image on "
                    "this machine, once; no disc or rebuild is needed. Or switch back to OpenBIOS to play now.");
}

const char* launcher_bios_prepare_label(const LauncherModel* model) {
  return or_default(model ? model->bios_prepare_label : nullptr, "Prepare BIOS");
}

// Null means either that nothing blocks or that no BIOS build is needed, so launcher_can_generate
// asks launcher_bios_needs_build as well. The first reason found is the one shown.
const char* launcher_generate_blocker(const LauncherModel* model) {
  if (!launcher_bios_needs_build(model)) return nullptr;
  if (model->job_running) return "Wait for the current job to finish";
  // Preparing through the hook uses no disc, so the image and disc tests below do not apply.
  if (model->bios_prepare_hook) return nullptr;
  if (!model->generate_hook && !model->prepare_plain_hook) return "Generate is unavailable (project/SDK not found)";
  if (!image_chosen(model)) return "Select a disc image first";
  if (disc_missing(model)) return "Locate every disc of the set first";
  if (disc_refused(model)) return "Disc image not accepted";
  return nullptr;
}

bool launcher_can_generate(const LauncherModel* model) {
  return launcher_bios_needs_build(model) && !launcher_generate_blocker(model);
}

bool launcher_setup_complete(const LauncherModel* model) {
  if (!model || model->job_running || !model->game_image_chosen || !model->game_image_path[0]) return false;
  if (model->bios_required && !model->bios_usable) return false;
  if (disc_missing(model)) return false;
  // Prepared media is demanded only when the wizard runs the generation; elsewhere a chosen image
  // is enough.
  if (model->wizard_manages_generation && !model->media_prepared) return false;
  // The disc identity's confirmation for netplay joins this test with the
  // discs and BIOS module.
  return !disc_refused(model);
}

}  // extern "C"
