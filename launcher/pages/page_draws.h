/* The page bodies of the page table and the frame's later parts. Each is a
 * named function that does nothing until its page is built; the visibility
 * tests answer false until the support functions come. */
#ifndef QUILLON_LAUNCHER_PAGES_PAGE_DRAWS_H
#define QUILLON_LAUNCHER_PAGES_PAGE_DRAWS_H

#include <string>

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_game_page(LauncherModel* model, const LauncherTheme* theme);
void draw_controller_page(LauncherModel* model, const LauncherTheme* theme);
void draw_identity_page(LauncherModel* model, const LauncherTheme* theme);
void draw_pak_panels_page(LauncherModel* model, const LauncherTheme* theme);
void draw_video_page(LauncherModel* model, const LauncherTheme* theme);
void draw_audio_page(LauncherModel* model, const LauncherTheme* theme);
void draw_input_page(LauncherModel* model, const LauncherTheme* theme);
void draw_system_page(LauncherModel* model, const LauncherTheme* theme);
void draw_solar_page(LauncherModel* model, const LauncherTheme* theme);
void draw_controller_config_page(LauncherModel* model, const LauncherTheme* theme);

bool launcher_page_identity_visible(const LauncherModel* model);
bool launcher_page_save_visible(const LauncherModel* model);
bool launcher_page_tpak_visible(const LauncherModel* model);
bool launcher_page_input_visible(const LauncherModel* model);
bool launcher_page_system_visible(const LauncherModel* model);
bool launcher_page_solar_visible(const LauncherModel* model);

struct LauncherModCommitJob;

/* The play flow's start: true when the exit action is launch or the mod
 * commit job runs; false when play cannot go ahead now. */
bool launcher_start_play(LauncherModel* model);
/* The play button's gate: non-zero when the play request was accepted. */
int launcher_try_play(LauncherModel* model);
/* The synchronous mod commit before play: false with the reason in the
 * status line. */
bool launcher_commit_mods_sync(LauncherModel* model);
/* A file picker for a BIOS file (title null or empty: "Select BIOS file"),
 * drawn inside the setup wizard when inline; the chosen file goes to
 * launcher_choose_bios. */
void request_bios_picker(LauncherModel* model, const char* title, bool inline_in_wizard);
/* One frame of a running job's centred modal: the text, the job's progress
 * bar and message, the closing or waiting note, and "Cancel" while the
 * job's work takes progress and no cancel was asked. */
void draw_job_progress_modal(const LauncherTheme* theme, const char* title, const char* text,
                             LauncherModCommitJob* job, bool closing);

/* The memory-card manager's window and its status text (its life in the
 * loop: card_manager_core.h). */
namespace card_manager_ui {
void draw(LauncherModel* model);
/* The manager window's status text, which the run loop also writes (the
 * card file selection's answer). */
void set_status(const std::string& text);
const std::string& status();
}  // namespace card_manager_ui

#endif
