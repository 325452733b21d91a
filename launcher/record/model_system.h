/* A console's built-in profile (SystemDescriptor) and the profile table. */
#ifndef QUILLON_LAUNCHER_RECORD_SYSTEM_H
#define QUILLON_LAUNCHER_RECORD_SYSTEM_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "launcher/record/model_players.h"

#ifdef __cplusplus
extern "C" {
#endif

struct LauncherModel;

/* A console's constant, built-in profile. Texts are static; absent entries
 * are null or zero. */
typedef struct SystemDescriptor {
  const char* id;           /* "snes", "nes", "psx", ... */
  const char* display_name; /* upper case, matched against the host's platform name */
  const char* alternate_id;
  const char* media_word;
  const SystemButton* buttons; /* in binding order */
  int32_t button_count;        /* at most 24 */
  const char* pad_picture;
  const char* pad_picture_analog;
  const char* pad_picture_digital;
  int32_t max_players;
  int32_t second_player_word;
  int32_t binding_columns;
  const PadTypeProfile* pad_types;
  int32_t pad_type_count;
  uint32_t pad_option_flag;
  const int32_t* index_table;
  int32_t index_count_a;
  int32_t index_count_b;
  uint32_t pak_ports_offered;
  uint32_t memory_cards_offered;
  int32_t card_kind;
  int32_t card_slots;
  bool (*card_hook)(const struct LauncherModel* model, int card);
  uint32_t capability_words[6];
  uint32_t widescreen_columns_offered;
  uint32_t linear_filter_replaced;
  int32_t media_kind; /* 1: a disc identified by its serial */
  bool (*disc_identity_hook)(const struct LauncherModel* model, void* identity);
  uint32_t disc_verdict_word;
  uint32_t host_shortcut_mask; /* bit i: host shortcut i is listed */
  const char* const* dashboard_pages; /* null-terminated */
  const char* const* settings_pages;
  const char* const* controller_pages;
  const char* const* screen_models;
  int32_t screen_model_count;
  const char* const* file_patterns;
  int32_t file_pattern_count;
  const char* file_type_label;
  const char* const* renderer_names; /* two texts */
  uint32_t audio_word;
  const char* brand_picture;
  const char* wordmark_picture;
  uint32_t start_options_offered;
  /* Entries of index_table: the binding grid uses the table as its cell
   * order only when this equals index_count_a x index_count_b. */
  int32_t index_table_length;
} SystemDescriptor;

/* The built-in console profiles. */
#define LAUNCHER_SYSTEM_PROFILES 22
const SystemDescriptor* launcher_system_profiles(int* count);
/* The profile with this id, or null. */
const SystemDescriptor* launcher_system_profile(const char* id);
/* SNES button names by index 0..11, "?" beyond. */
const char* launcher_snes_button_name(int index);

#ifdef __cplusplus
}
#endif

#endif
