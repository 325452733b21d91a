/* Player slots and tabs, memory cards (descriptor slots or cards the host
 * manages) and controller paks (Game Boy cartridges in a Transfer Pak). */
#ifndef QUILLON_LAUNCHER_MODEL_CARDS_PAKS_H
#define QUILLON_LAUNCHER_MODEL_CARDS_PAKS_H

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's memory-card service (cards of kind 3). Operations answer 0
 * when they accepted; messages go into the given buffer. */
/* One slot's description in the host memory-card service's info list. */
typedef struct HostCardSlotInfo {
  const char* name;       /* null or empty: "Card N" */
  const char* empty_text; /* null or empty: "No card" */
  const char* const* patterns;
  int32_t pattern_count;
  const char* filter_label;
} HostCardSlotInfo;

typedef struct LauncherMemoryCardProvider {
  const void* info; /* slot_count HostCardSlotInfo records; must be non-null */
  int32_t slot_count; /* 1 or 2 */
  void* user;
  int32_t (*set)(void* user, int32_t slot, const char* path, char* message, size_t message_size);
  int32_t (*create)(void* user, int32_t slot, const char* path, char* message, size_t message_size);
  uint32_t toggleable;
  int32_t (*read_info)(void* user, int32_t slot, const char* path, LauncherCardInfo* info);
  int32_t (*prepare_default)(void* user, int32_t slot, char* out, size_t out_size, char* message,
                             size_t message_size);
  int32_t (*open)(void* user, int32_t slot, const char* path, char* out, size_t out_size, char* message,
                  size_t message_size);
} LauncherMemoryCardProvider;
typedef LauncherMemoryCardProvider HostMemoryCardService;

/* The host's Transfer Pak checker: (user, cartridge, save or null, info)
 * -> non-zero when it answered. */
typedef struct LauncherPakChecker {
  void* user;
  int32_t (*check)(void* user, const char* cartridge, const char* save, LauncherTpakInfo* info);
} LauncherPakChecker;

/* The host's note on one player tab. */
typedef struct PlayerTabNote {
  uint32_t tab_index;
  const char* title;
  const char* note;
  const char* body;
  const char* picture_path;
  const char* device_prompt;
  const char* const* device_labels;
  int32_t device_count;
  int32_t* selected_device;
  void* user;
  int32_t (*microphone_test)(void* user, int32_t operation, int32_t device, void* status);
  int32_t* microphone_gain_db;
} PlayerTabNote;

/* Players. */
int launcher_netplay_max_players(const LauncherModel* model, int flag);
bool launcher_has_multitap(const LauncherModel* model);
bool launcher_multitap_on(const LauncherModel* model);
void launcher_toggle_multitap(LauncherModel* model);
bool launcher_has_multitap_analog(const LauncherModel* model);
bool launcher_multitap_analog_on(const LauncherModel* model);
void launcher_toggle_multitap_analog(LauncherModel* model);
bool launcher_has_virtual_stylus(const LauncherModel* model);
bool launcher_virtual_stylus_on(const LauncherModel* model);
void launcher_toggle_virtual_stylus(LauncherModel* model);
int launcher_player_tab_count(const LauncherModel* model);
int launcher_player_tab_port(const LauncherModel* model, int tab);
const PlayerTabNote* launcher_player_tab_note(const LauncherModel* model, int tab);
int launcher_selected_player_tab(const LauncherModel* model);
void launcher_select_player_tab(LauncherModel* model, int tab);

/* Memory cards. */
bool launcher_has_memory_cards(const LauncherModel* model);
int launcher_card_slot_count(const LauncherModel* model);
int launcher_selected_card_slot(const LauncherModel* model);
void launcher_select_card_slot(LauncherModel* model, int slot);
int launcher_clamp_card_slots(const LauncherModel* model, int count);
int launcher_host_card_count(const LauncherModel* model);
bool launcher_host_cards_toggleable(const LauncherModel* model);
bool launcher_host_card_enabled(const LauncherModel* model, int slot);
uint16_t launcher_card_block_mask(const LauncherModel* model, int slot);
void launcher_set_card_path(LauncherModel* model, int slot, const char* path);
void launcher_create_card(LauncherModel* model, int slot, const char* path);
void launcher_toggle_card_enabled(LauncherModel* model, int slot);
/* mode 0 set, 1 create, 2 open; true when the host took the card. */
bool launcher_set_host_card(LauncherModel* model, int slot, const char* path, int mode);
bool launcher_open_host_card(LauncherModel* model, int slot, const char* path);
void launcher_toggle_host_card(LauncherModel* model, int slot);
void launcher_load_card_info(LauncherModel* model, int slot);
void launcher_reload_host_cards(LauncherModel* model);
/* The first host slot still waiting for its card, or -1. */
int launcher_host_card_pending(const LauncherModel* model);

/* Controller paks. */
int launcher_pak_port_count(const LauncherModel* model);
int launcher_pak_override_ports(const LauncherModel* model);
/* kinds: `count` per-port kinds (copied), null: none installed. */
void launcher_set_pak_override(LauncherModel* model, int count, const int32_t* kinds);
int launcher_pak_kind(const LauncherModel* model, int port);
bool launcher_tpak_enabled(const LauncherModel* model, int port);
void launcher_set_pak_kind(LauncherModel* model, int port, int kind);
void launcher_toggle_pak(LauncherModel* model, int port);
void launcher_set_tpak_cartridge(LauncherModel* model, int port, const char* path);
void launcher_set_tpak_save(LauncherModel* model, int port, const char* path);
void launcher_clear_tpak(LauncherModel* model, int port);
bool launcher_reject_tpak_file(LauncherModel* model, int port, const char* cartridge, const char* save);
void launcher_refresh_tpak_info(LauncherModel* model, int port);
void launcher_check_tpak_files(LauncherModel* model, int port);
void launcher_reload_tpak_files(LauncherModel* model);
int launcher_tpak_port_missing_files(const LauncherModel* model);
bool launcher_file_nonempty(const char* path);

#ifdef __cplusplus
}
#endif

#endif
