/* One mod option as a row (a check box, a choice, a text field, a binding
 * or a number) that writes every change back through the provider; the
 * PlayStation runtime settings by settings group; and the collapsing rows
 * of add-on features. The rows keep no page state: the settings, audio and
 * lobby pages draw the same rows. */
#ifndef QUILLON_LAUNCHER_PAGES_MOD_OPTION_ROWS_H
#define QUILLON_LAUNCHER_PAGES_MOD_OPTION_ROWS_H

#include <stddef.h>

#include <functional>
#include <functional>
#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "mods/contract/mod_provider.h"

/* Choice i of an option into out; false when there is none. */
using ModChoiceGet = std::function<bool(int32_t index, RecompLauncherCModChoice* out)>;
/* The "##choice" combo of count choices under preview; a pick writes its
 * value into buffer and returns true. */
bool draw_mod_choice_combo(const char* preview, uint32_t count, const ModChoiceGet& get, char* buffer, size_t size);

void draw_mod_option_row(LauncherModel* model, const RecompLauncherCModFeature* feature,
                         const RecompLauncherCModOption* option);
/* True when out holds a typed change to store. */
bool draw_mod_text_option(LauncherModel* model, const char* package_id, const char* feature_id,
                          const RecompLauncherCModOption* option, char* out, size_t capacity);

#define MOD_TEXT_CHANGED 0x1
#define MOD_TEXT_BROWSE 0x100
/* The one text field being edited keeps its own buffer, so the provider's
 * value never overwrites what is typed; the text is handed over once, when
 * the field is left. "Browse" and "Clear" only with buttons. */
int draw_mod_text_field(const char* current, char* out, size_t capacity, bool with_buttons);

using ModTextPicker = std::function<void(const char* title, std::vector<std::string> patterns,
                                         const char* filter_label, std::function<void(const char* path)> on_path)>;
using ModTextReport = std::function<void(bool stored)>;
/* With a file filter registered for the option: stores the typed value
 * (when given) and opens the picker, whose path is stored too. */
bool qvx_mod_text_browse(const RecompLauncherCModProvider* provider, const char* package_id, const char* feature_id,
                         const char* option_id, const char* title, const ModTextPicker& picker,
                         const ModTextReport& report, const char* typed);

/* The "psx.runtime.settings" feature's options of one settings group (or
 * of one option sub-group); the number that match, drawn only with draw. */
int draw_psx_runtime_group(LauncherModel* model, const char* feature_id, const char* group_label,
                           const char* option_group, bool draw);
void draw_psx_runtime_section(LauncherModel* model, const char* feature_id, const char* group_label);
/* The distinct option sub-group names of that "psx.runtime.settings"
 * feature, in order of first appearance (empty without it). */
std::vector<std::string> collect_runtime_option_groups(const LauncherModel* model, const char* feature_id);
/* The settings group a runtime option belongs to. */
const char* psx_runtime_settings_group(const LauncherModel* model, const char* feature_id, const char* option_id);
/* The features of an add-on package as collapsing rows with their options. */
void draw_mod_addon_feature(LauncherModel* model, const char* package_id);

#endif
