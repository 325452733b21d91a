/* The files a mod feature needs: asking for one, walking a feature's
 * missing required ones after it is switched on, switching a feature, and
 * the "Quick Mods" list. The pickers may answer in a later frame, so every
 * completion holds copies of its ids and labels. */
#ifndef QUILLON_LAUNCHER_PAGES_MOD_RESOURCES_H
#define QUILLON_LAUNCHER_PAGES_MOD_RESOURCES_H

#include <functional>
#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "mods/contract/mod_provider.h"

/* (chosen path or null when cancelled, verified by the provider). */
using ModResourceDone = std::function<void(const char* path, bool verified)>;

/* The patterns text split at commas, empty pieces dropped. */
std::vector<std::string> mod_resource_patterns(const char* text);
/* Asks for the resource (a folder or a file) and stores the answer by path
 * or queues its import; nothing for a "managed" resource. */
void pick_mod_feature_resource(LauncherModel* model, const char* package_id, const char* feature_id,
                               const RecompLauncherCModResource* resource, ModResourceDone done);
/* Asks for the first missing required resource at or after the index, and
 * after each verified answer for the next. */
void prompt_missing_mod_resources(LauncherModel* model, const char* package_id, const char* feature_id, int first);
void mod_feature_toggle(LauncherModel* model, const RecompLauncherCModFeature* feature, bool enable);
void draw_quick_mods(LauncherModel* model);

#endif
