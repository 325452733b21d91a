/* The shader row of the display page: the GLSL presets found below the
 * game's "assets/shaders" folder, a combo of them, Browse, Folder and
 * Clear. Launcher thread only. */
#ifndef QUILLON_LAUNCHER_PAGES_SHADER_PRESETS_H
#define QUILLON_LAUNCHER_PAGES_SHADER_PRESETS_H

#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

struct ShaderPreset {
  std::string name; /* "crt/royale_hq.glslp" -> "Crt Royale Hq" */
  std::string path; /* as the walk found it */
};

/* Rebuilds the list: every .glsl and .glslp file below the presets root
 * outside folders and files whose name starts with "_" or ".", sorted by
 * name. */
void scan_shader_presets();
const std::vector<ShaderPreset>& shader_presets();
/* resolve_asset_path("assets/shaders"), fixed by the first scan. */
const std::string& shader_presets_root();
/* Tests: the next scan computes the root again. */
void shader_presets_reset_for_test();

/* The display name of a path relative to the root. */
std::string shader_preset_display_name(const std::string& relative);
/* What the settings keep for a preset: "assets/shaders/..." for the SNES
 * and NES profiles, else relative to the working directory; the path as
 * it is when no relative form exists. */
std::string shader_preset_stored_path(const LauncherModel* model, const std::string& preset_path);

void draw_shader_row(LauncherModel* model, const LauncherTheme* theme, float label_offset);

#endif
