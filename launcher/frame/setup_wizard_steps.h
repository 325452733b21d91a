// The setup wizard's parts, each drawn inside the open modal. A part that
// started a job answers true: the caller closes the popup at once.
#pragma once

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

namespace setup_wizard {

// The system's wording, chosen from the platform name.
enum class Wording { kGeneric, kPlayStation, kGameBoyAdvance, kSuperNintendo };
Wording wording(const LauncherModel* model);
// The game's display name, or "this game".
const char* game_name(const LauncherModel* model);
bool has_prepare(const LauncherModel* model);

void heading(const LauncherTheme* theme, const char* text);
void muted(const LauncherTheme* theme, const char* text);
void coloured(const ThemeRgba& colour, const char* text);
void gap(float height);
void tooltip_when_hovered(const char* text);

// Step 0 (build tools); true when the tools check started a job.
bool draw_tools_step(LauncherModel* model, const LauncherTheme* theme);
void draw_header(LauncherModel* model, const LauncherTheme* theme);
void draw_bios_step(LauncherModel* model, const LauncherTheme* theme);
void draw_disc_step(LauncherModel* model, const LauncherTheme* theme, int step);
void draw_image_step(LauncherModel* model, const LauncherTheme* theme, int step);
// True when the generate button started a job.
bool draw_generate_step(LauncherModel* model, const LauncherTheme* theme);
// True when the popup is to close (setup finished or a job started).
bool draw_footer(LauncherModel* model, const LauncherTheme* theme);

}  // namespace setup_wizard
