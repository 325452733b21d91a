// BIOS choice: verification through the host's hooks, the trial switch
// with its rollback, and whether the BIOS blocks PLAY.
#include "launcher/model/discs_bios.h"

#include "launcher/model/media_files.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Checks the chosen BIOS through the host and keeps the verdict in the model, where the launch
// tests at the end read it. launcher_choose_bios sorts a new path into accept, refuse or ask
// first. An accepted path goes through launcher_set_bios_path, which stores it, verifies it and
// writes the media config. In the setup wizard a BIOS that needs asking is put on trial instead,
// and the config is not written until launcher_commit_bios_change or launcher_revert_bios_change
// ends the trial. An empty path stands for OpenBIOS throughout.
static_assert(sizeof(LauncherBiosCheck) == LAUNCHER_BIOS_RECORD, "the hooks fill 176 bytes");

namespace {

constexpr size_t kBiosPath = sizeof(LauncherSettings{}.bios_path);

// Callers read a negative answer as no verdict, 0 as a failed check and a positive one as a filled
// record. The message is terminated here so that they can copy it as text.
int inspect(const LauncherModel* m, const char* path, LauncherBiosCheck* check) {
  const int answer = launcher_inspect_bios_file(m, path, check);
  check->message[sizeof check->message - 1] = 0;
  return answer;
}

// realpath when it resolves, else the path as given; false when the result
// does not fit the setting (it would name another file once cut).
bool absolute_bios_path(const char* path, char (&out)[kBiosPath]) {
  const char* given = path ? path : "";
  // An empty path is not resolved, so it keeps its meaning of OpenBIOS. A path that realpath
  // cannot resolve, such as a missing file, is used as given.
  char* resolved = given[0] ? realpath(given, nullptr) : nullptr;
  const char* chosen = resolved ? resolved : given;
  const bool fits = std::strlen(chosen) < kBiosPath;
  if (fits) launcher_copy_text(out, kBiosPath, chosen);
  // Comes after the copy because chosen may point into this buffer, which realpath allocated.
  // Freeing null is harmless.
  std::free(resolved);
  return fits;
}

// The stored path and any trial in progress stay as they are.
void refuse_long_path(LauncherModel* m) {
  m->bios_choice_rejected = 1;
  launcher_copy_text(m->bios_message, sizeof m->bios_message, "The BIOS path is too long.");
}

// Also forgets the previous path, so a rollback must copy that path out before calling this.
void end_trial(LauncherModel* m) {
  m->bios_switch_pending = 0;
  m->bios_switch_path[0] = 0;
  m->bios_previous_path[0] = 0;
}

bool file_opens(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

}  // namespace

extern "C" {

void launcher_verify_bios(LauncherModel* model) {
  if (!model) return;
  LauncherModel& m = *model;
  // Every verdict starts from zero, so each branch below sets only what it found. The trial fields
  // are not touched.
  m.bios_usable = m.bios_message_warning = m.bios_needs_build = m.bios_is_open = m.bios_choice_rejected = 0;
  m.bios_message[0] = 0;
  m.open_bios_available = 1;
  if (!m.bios_required) {
    m.bios_usable = 1;
    return;
  }
  LauncherBiosCheck open = {};
  // OpenBIOS is checked even when another BIOS is chosen, because open_bios_available must be
  // known either way. Only a positive answer can clear that flag.
  const int open_answer = inspect(model, "", &open);
  if (open_answer > 0) m.open_bios_available = (open.retail_accepted || open.is_open) ? 1 : 0;
  const char* path = m.settings.bios_path;
  if (path[0]) {
    LauncherBiosCheck check = {};
    const int answer = inspect(model, path, &check);
    if (answer < 0) {
      // Without a verdict from the host, a file that can be opened is good enough.
      if (file_opens(path))
        m.bios_usable = 1;
      else
        launcher_copy_text(m.bios_message, sizeof m.bios_message, "BIOS file not found.");
    } else if (answer > 0) {
      m.bios_is_open = check.is_open ? 1 : 0;
      m.bios_usable = (check.retail_accepted || check.is_open) ? 1 : 0;
      m.bios_message_warning = check.warning ? 1 : 0;
      m.bios_needs_build = check.needs_build ? 1 : 0;
      launcher_copy_text(m.bios_message, sizeof m.bios_message, check.message);
    } else {
      launcher_copy_text(m.bios_message, sizeof m.bios_message, "BIOS verification failed.");
    }
    return;
  }
  // No path is chosen, so the answer already obtained for the empty path decides.
  if (open_answer < 0) {
    m.bios_usable = 1;
    launcher_copy_text(m.bios_message, sizeof m.bios_message, "Using OpenBIOS.");
  } else if (open_answer == 0) {
    launcher_copy_text(m.bios_message, sizeof m.bios_message, "BIOS verification failed.");
  } else {
    m.bios_usable = (open.retail_accepted || open.is_open) ? 1 : 0;
    m.bios_message_warning = open.warning ? 1 : 0;
    m.bios_is_open = open.is_open ? 1 : 0;
    if (open.message[0])
      launcher_copy_text(m.bios_message, sizeof m.bios_message, open.message);
    else if (m.bios_usable && m.bios_policy == 0)
      launcher_copy_text(m.bios_message, sizeof m.bios_message, "Using OpenBIOS.");
  }
}

// Stores the path without asking whether the BIOS is usable; launcher_choose_bios does that first.
// It ends a running trial, which can then no longer be reverted.
void launcher_set_bios_path(LauncherModel* model, const char* path) {
  if (!model) return;
  char absolute[kBiosPath];
  if (!absolute_bios_path(path, absolute)) {
    refuse_long_path(model);
    return;
  }
  launcher_copy_text(model->settings.bios_path, kBiosPath, absolute);
  end_trial(model);
  launcher_verify_bios(model);
  launcher_write_media_cfg(model);
}

void launcher_choose_bios(LauncherModel* model, const char* path) {
  if (!model) return;
  char absolute[kBiosPath];
  if (!absolute_bios_path(path, absolute)) {
    refuse_long_path(model);
    return;
  }
  if (std::strcmp(absolute, model->settings.bios_path) == 0) return;  // also: open BIOS already chosen
  LauncherBiosCheck check = {};
  // The empty path counts as having no verdict and is therefore accepted below without a check.
  const int answer = absolute[0] ? inspect(model, absolute, &check) : -1;
  const bool usable = check.retail_accepted || check.is_open;
  // A usable BIOS that needs a build is not accepted here: retail_accepted 1 with needs_build 1
  // goes on to the question further down.
  if (answer < 0 || (answer > 0 && usable && !check.needs_build)) {
    launcher_set_bios_path(model, absolute);
    return;
  }
  if (answer > 0 && !check.needs_build) {
    launcher_copy_text(model->bios_message, sizeof model->bios_message,
                       check.message[0] ? check.message : "That file is not a usable BIOS.");
    model->bios_choice_rejected = 1;
    return;
  }
  // Filled in so that a failed check is not described by the default text about a missing build.
  if (answer == 0) launcher_copy_text(check.message, sizeof check.message, "BIOS verification failed.");
  // A BIOS that must be compiled in first: ask before switching to it.
  launcher_copy_text(model->bios_switch_path, sizeof model->bios_switch_path, absolute);
  // A copy is kept because launcher_verify_bios clears bios_message during the trial below.
  char message[sizeof model->bios_message];
  launcher_copy_text(message, sizeof message,
                     check.message[0] ? check.message
                                      : "This retail BIOS is not compiled into the current build. Generate & "
                                        "rebuild to add it (or Use OpenBIOS).");
  launcher_copy_text(model->bios_message, sizeof model->bios_message, message);
  // Outside the wizard only the request is recorded; the BIOS in use stays until the user has
  // answered.
  if (!model->setup_wizard_open) {
    model->bios_switch_requested = 1;
    return;
  }
  // Saved only for the first switch of a trial. Going from A to B and then to C keeps A, so a
  // rollback returns to the last settled BIOS and not to B.
  if (!model->bios_switch_pending)
    launcher_copy_text(model->bios_previous_path, sizeof model->bios_previous_path, model->settings.bios_path);
  launcher_copy_text(model->settings.bios_path, kBiosPath, absolute);
  model->bios_switch_pending = 1;
  launcher_verify_bios(model);
  // The explanation is put back only if verification had nothing to say itself.
  if (!model->bios_message[0]) launcher_copy_text(model->bios_message, sizeof model->bios_message, message);
}

// The trial path is already in the settings, so keeping it means dropping the rollback data and
// writing the config.
void launcher_commit_bios_change(LauncherModel* model) {
  if (!model || !model->bios_switch_pending) return;
  end_trial(model);
  launcher_write_media_cfg(model);
}

void launcher_revert_bios_change(LauncherModel* model) {
  if (!model || !model->bios_switch_pending) return;
  // Must come before end_trial, which empties bios_previous_path.
  launcher_copy_text(model->settings.bios_path, kBiosPath, model->bios_previous_path);
  end_trial(model);
  launcher_verify_bios(model);
  launcher_write_media_cfg(model);
}

void launcher_cancel_bios_switch(LauncherModel* model) {
  if (!model) return;
  model->bios_switch_requested = 0;
  model->bios_switch_path[0] = 0;
  if (model->wizard_resume_pending) {
    model->wizard_resume_pending = 0;
    model->setup_wizard_open = 1;
  }
  // Replaces the text of the abandoned question with the verdict on the BIOS still in the
  // settings.
  launcher_verify_bios(model);
}

void launcher_request_bios_prompt(LauncherModel* model) {
  if (model) model->bios_prompt_requested = 1;
}

void launcher_cancel_bios_not_ready(LauncherModel* model) {
  if (model) model->bios_prompt_requested = 0;
}

void launcher_bios_switch_use_openbios(LauncherModel* model) {
  if (!model) return;
  model->bios_prompt_requested = 0;
  launcher_choose_bios(model, "");
}

// Turns false once the BIOS in use is an open one, as no other is needed then.
bool launcher_bios_required(const LauncherModel* model) {
  return model && model->bios_required && !model->bios_is_open;
}

bool launcher_openbios_available(const LauncherModel* model) { return model && model->open_bios_available; }

bool launcher_bios_missing(const LauncherModel* model) {
  return launcher_bios_required(model) && !model->bios_usable;
}

// A BIOS that only needs a build is left out, since building can still make it usable.
bool launcher_bios_unusable(const LauncherModel* model) {
  return model && model->bios_required && !model->open_bios_available && !model->bios_usable &&
         !model->bios_needs_build;
}

bool launcher_bios_blocks_launch(const LauncherModel* model) {
  if (!model || !model->bios_required || model->job_running || !model->game_image_chosen) return false;
  if (std::strcmp(model->game_image_size_text, "--") == 0) return false;
  if (model->disc_identity_by_host && (model->disc_verdict == 0 || model->disc_verdict == 3)) return false;
  // With no BIOS file chosen there is nothing here to hold back the launch.
  if (!model->settings.bios_path[0]) return false;
  // With a policy set only a pending build blocks, so an unusable BIOS without needs_build passes
  // here while launcher_bios_ready_to_play still says no.
  if (model->bios_policy) return model->bios_needs_build;
  return model->bios_needs_build || !model->bios_usable;
}

bool launcher_bios_ready_to_play(const LauncherModel* model) {
  return model && (!model->bios_required || model->bios_usable);
}

}  // extern "C"
