/* The pieces the mod option rows share: the numeric editor (an integer box
 * or a slider, committed only when an edit is finished) with its audio
 * buffer form, the label layout, the description tooltip, the maturity
 * texts, the package install completion and the PlayStation settings
 * groups. */
#ifndef QUILLON_LAUNCHER_PAGES_MOD_OPTIONS_H
#define QUILLON_LAUNCHER_PAGES_MOD_OPTIONS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "mods/contract/mod_provider.h"

/* True on the frame a value is committed, with its decimal text in out. */
bool draw_mod_number_option(const RecompLauncherCModOption* option, char* out, size_t capacity,
                            bool low_latency_audio);
/* The value committed for an edit: clamped, then snapped down onto the
 * step grid from the minimum (exact over the whole signed range). */
int64_t mod_number_commit_value(int64_t value, int64_t minimum, int64_t maximum, int64_t step);
/* The slider's decimals for a scale: 1 + the divisions by 10 that bring
 * it to 19 or below. */
int mod_slider_decimals(int64_t scale);

/* The label, and the next item's width beside or below it. */
void mod_option_label(const char* label);
void qvx_option_tooltip(const RecompLauncherCModOption* option);
/* "EXPERIMENTAL" or "DEVELOPER" and their notes; null for other levels. */
const char* mod_maturity_badge(uint32_t level);
const char* mod_maturity_note(uint32_t level);

/* The install picker's completion: nothing for a cancel; else the
 * provider's install and the status line. */
void on_mod_package_picked(LauncherModel* model, const RecompLauncherCModProvider* provider, const char* path);
/* The sub-group names of the "psx.runtime.settings" feature of that id, in
 * first-seen order without repeats. */
std::vector<std::string> runtime_settings_groups(const LauncherModel* model, const char* page_id);

#endif
