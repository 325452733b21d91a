/* Disc slots (up to eight numbered discs), the disc identity the host reads,
 * SBI files, and the choice, verification and trial switch of the BIOS. */
#ifndef QUILLON_LAUNCHER_MODEL_DISCS_BIOS_H
#define QUILLON_LAUNCHER_MODEL_DISCS_BIOS_H

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's BIOS verification answer. */
typedef struct LauncherBiosCheck {
  uint32_t retail_accepted;
  uint32_t warning;
  char message[160];
  uint32_t needs_build;
  uint32_t is_open;
} LauncherBiosCheck;

/* The serial used when nothing reads the chosen disc. */
#define LAUNCHER_DEFAULT_DISC_SERIAL "SLUS-00000"

int launcher_disc_count(const LauncherModel* model);
int launcher_selected_disc(const LauncherModel* model);
int launcher_disc_number(const LauncherModel* model, int slot);
const char* launcher_disc_label(LauncherModel* model, int slot);
const char* launcher_disc_default_name(const LauncherModel* model, int slot);
bool launcher_disc_present(const LauncherModel* model, int slot);
void launcher_select_disc(LauncherModel* model, int slot);
void launcher_select_start_option(LauncherModel* model, int index);
/* Step 6 of launcher_set_game_image: the slots follow the new image. */
void launcher_sync_disc_slots(LauncherModel* model);
void launcher_set_disc_path(LauncherModel* model, int slot, const char* path);
int launcher_guess_other_discs(LauncherModel* model);

void launcher_read_disc_identity(LauncherModel* model);
bool launcher_disc_serial_ok(const LauncherModel* model);
bool launcher_disc_serial_mismatch(const LauncherModel* model);
bool launcher_disc_image_mismatch(const LauncherModel* model);
bool launcher_disc_identity_confirmed(const LauncherModel* model);
bool launcher_mods_locked(const LauncherModel* model);
const char* launcher_disc_serial_notice(const LauncherModel* model, char* buffer, size_t size, bool* flag);
bool launcher_take_disc_serial_notice(LauncherModel* model);
/* Forgets the notice handed out, with its repeats. */
void launcher_forget_disc_serial_notice(LauncherModel* model);

void launcher_verify_bios(LauncherModel* model);
void launcher_choose_bios(LauncherModel* model, const char* path);
void launcher_set_bios_path(LauncherModel* model, const char* path);
void launcher_commit_bios_change(LauncherModel* model);
void launcher_revert_bios_change(LauncherModel* model);
void launcher_cancel_bios_switch(LauncherModel* model);
void launcher_request_bios_prompt(LauncherModel* model);
void launcher_cancel_bios_not_ready(LauncherModel* model);
void launcher_bios_switch_use_openbios(LauncherModel* model);
bool launcher_bios_required(const LauncherModel* model);
bool launcher_openbios_available(const LauncherModel* model);
bool launcher_bios_missing(const LauncherModel* model);
bool launcher_bios_unusable(const LauncherModel* model);
bool launcher_bios_blocks_launch(const LauncherModel* model);
/* The launch gate's BIOS test: a needed BIOS must be usable. */
bool launcher_bios_ready_to_play(const LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif
