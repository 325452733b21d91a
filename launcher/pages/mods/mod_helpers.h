/* What the mods pages, Quick Mods and the settings pages share of the mod
 * provider: finding, ordering and searching features, and the PlayStation
 * picture preset (a fixed table of options and add-on features set to a
 * "Faithful" or "Best" state). Provider failures end on the status line
 * (launcher_note_mod_error, declared in launcher/netplay/launcher_services.h). */
#ifndef QUILLON_LAUNCHER_PAGES_MOD_HELPERS_H
#define QUILLON_LAUNCHER_PAGES_MOD_HELPERS_H

#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "launcher/netplay/launcher_services.h"
#include "mods/contract/mod_provider.h"

/* The PlayStation packages the settings pages own: never listed, never
 * touched by the mods pages' bulk actions. */
bool mod_builtin_psx_package(const char* package_id);

/* The first feature of the model's provider with both ids. */
bool mod_find_feature(const LauncherModel* model, const char* package_id, const char* feature_id,
                      RecompLauncherCModFeature* out);
/* The feature of that id in the record's package; out may be null. */
bool mod_find_sibling_feature(const RecompLauncherCModProvider* provider, const RecompLauncherCModFeature* feature,
                              const char* feature_id, RecompLauncherCModFeature* out);
bool mod_has_pgxp_feature(const LauncherModel* model);
/* The option's group is set and differs from the feature's group and name. */
bool mod_option_has_own_heading(const RecompLauncherCModFeature* feature, const RecompLauncherCModOption* option);
/* The kind is "directory" or "folder". */
bool mod_resource_is_folder(const RecompLauncherCModResource* resource);

/* "Advanced" after every other group, then by group, "debug-server" after
 * its group mates, then by name, package id and feature id. */
bool mod_feature_order_less(const RecompLauncherCModFeature& a, const RecompLauncherCModFeature& b);
/* A stable merge sort by mod_feature_order_less. */
void mod_sort_features(std::vector<RecompLauncherCModFeature>& features);
/* True for a null or empty query; else the ASCII-folded query occurs in the
 * feature's texts (the runtime puts " Requires ..." into the description)
 * and its maturity word. */
bool mod_feature_matches_search(const char* query, const RecompLauncherCModFeature* feature);

/* The detail's source line: "From <package name>, version <version>"; the
 * package id without a name, no version part without a version, and a
 * leading "v" of a version dropped ("From Widescreen, version 1.2"). A bare
 * version beside a name ending in a number would read as part of it. */
std::string mod_feature_origin_line(const RecompLauncherCModFeature& feature);

/* A choice option accepts only one of its choices' values; other kinds
 * accept anything. */
bool mod_option_accepts_value(const LauncherModel* model, const RecompLauncherCModFeature* feature,
                              const RecompLauncherCModOption* option, const char* value);

/* After a mod change: the title's BIOS check again, when it needs a BIOS
 * and the host verifies one (an option can change which BIOS is used). */
void mod_recheck_bios(LauncherModel* model);

/* The picture preset's rows: 14 options and the resolution row. */
struct PsxPresetRow {
  const char* package_id;
  const char* feature_id; /* null: the package's first feature that has the option */
  const char* option_id;
  const char* raw;
  const char* enhanced;
};
struct PsxPresetFeature {
  const char* package_id;
  const char* feature_id;
  bool enabled;
};
extern const PsxPresetRow psx_preset_rows[15];
extern const PsxPresetFeature psx_preset_features[4];
#define PSX_PRESET_RESOLUTION_ROW 14
#define PSX_PRESET_RESOLUTION_FEATURE 3

/* The row's option (and its feature) when the preset may set it. */
bool mod_preset_row_option(const LauncherModel* model, const PsxPresetRow& row, RecompLauncherCModFeature* feature,
                           RecompLauncherCModOption* option);
int psx_preset_row_count(const LauncherModel* model);
/* The index of 1080 (high) or 1 in the title's internal-resolution list; -1. */
int launcher_preset_resolution_index(const LauncherModel* model, bool high);
bool launcher_has_preset_resolutions(const LauncherModel* model);
bool psx_preset_available(const LauncherModel* model);
bool psx_preset_apply(LauncherModel* model, bool enhanced);
/* Both flags start true; each keeps its value only while every applicable
 * row's current value is the raw (enhanced) one. The rows compared. */
int psx_preset_state(const LauncherModel* model, bool* raw, bool* enhanced);
void psx_preset_feature_matches(const LauncherModel* model, const PsxPresetFeature& row, bool* raw, bool* enhanced);
bool psx_preset_feature_apply(const LauncherModel* model, const RecompLauncherCModProvider* provider,
                              const PsxPresetFeature& row);

#endif
