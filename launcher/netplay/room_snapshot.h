/* One picture of the lobby room, built afresh from the netplay service
 * whenever it is asked for: who sits where, who watches, who is not ready
 * or still lacks files for the lobby's mods, and whether this player hosts
 * and can start. Also the files this machine still has to choose for the
 * lobby's mods, and another member's missing files as readable labels.
 * No drawing here. Launcher thread only. */
#ifndef QUILLON_LAUNCHER_NETPLAY_ROOM_SNAPSHOT_H
#define QUILLON_LAUNCHER_NETPLAY_ROOM_SNAPSHOT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "launcher/netplay/netplay_service.h"
#include "mods/contract/mod_provider.h"

/* A lobby member as get_member fills it (424 bytes, cleared first). */
typedef struct NetplayMember {
  int32_t seat; /* players 0..7; spectators use their own seat numbers */
  char name[64]; /* empty: the record describes no one */
  char account_id[40];
  int32_t ready;
  int32_t is_host;
  int32_t rtt_ms; /* negative when unknown */
  int32_t is_local;
  int32_t bios_reported;
  int32_t has_bios_dump;
  int32_t uses_open_bios;
  int32_t spectator;
  int32_t can_bring_card;
  int32_t has_card;
  int32_t offers_card;
  char country[4];
  int32_t has_game;
  int32_t missing_mods;
  int32_t missing_files;
  char missing_list[256]; /* "mod/feature" items separated by ';' */
} NetplayMember;

QUILLON_RECORD_SIZE(NetplayMember, 424);
QUILLON_RECORD_AT(NetplayMember, account_id, 68);
QUILLON_RECORD_AT(NetplayMember, ready, 108);
QUILLON_RECORD_AT(NetplayMember, rtt_ms, 116);
QUILLON_RECORD_AT(NetplayMember, spectator, 136);
QUILLON_RECORD_AT(NetplayMember, country, 152);
QUILLON_RECORD_AT(NetplayMember, has_game, 156);
QUILLON_RECORD_AT(NetplayMember, missing_list, 168);

#define NETPLAY_ROOM_SEATS 8
#define NETPLAY_ROOM_SPECTATORS 4

typedef struct NetplayRoomSnapshot {
  NetplayMember seats[NETPLAY_ROOM_SEATS];
  uint8_t seat_used[NETPLAY_ROOM_SEATS];
  NetplayMember spectators[NETPLAY_ROOM_SPECTATORS];
  uint8_t spectator_used[NETPLAY_ROOM_SPECTATORS];
  int32_t max_players; /* 2..8 */
  int32_t spectator_slots; /* 0..4 */
  int32_t spectator_base; /* seat number of the first spectator slot */
  int32_t seated;
  int32_t not_ready;
  char not_ready_names[160];
  int32_t missing_files;
  char missing_files_text[256];
  int32_t local_file_needs;
  char local_file_needs_text[160];
  uint8_t local_not_ready;
  uint8_t host;
  uint8_t linked_layout;
} NetplayRoomSnapshot;

/* A lobby mod as get_lobby_mod fills it (684 bytes, cleared first). */
typedef struct NetplayLobbyMod {
  char mod_id[96];
  char version[32];
  char name[64];
  int32_t installed;
  char reason[96]; /* why it cannot be used here; may be empty */
  int32_t built_in;
  uint8_t reserved[4];
  char host_notes[192]; /* lines separated by line feeds */
  char feature_ids[192]; /* separated by ',' */
} NetplayLobbyMod;

QUILLON_RECORD_SIZE(NetplayLobbyMod, 684);
QUILLON_RECORD_AT(NetplayLobbyMod, name, 128);
QUILLON_RECORD_AT(NetplayLobbyMod, installed, 192);
QUILLON_RECORD_AT(NetplayLobbyMod, reason, 196);
QUILLON_RECORD_AT(NetplayLobbyMod, built_in, 292);
QUILLON_RECORD_AT(NetplayLobbyMod, host_notes, 300);
QUILLON_RECORD_AT(NetplayLobbyMod, feature_ids, 492);

/* A file this machine still has to choose for one of the lobby's mods. */
struct LobbyFileNeed {
  std::string mod_id;
  std::string feature_id;
  std::string mod_name;
  RecompLauncherCModResource resource;
};

void netplay_build_room_snapshot(LauncherModel* model, const NetplayService* service, NetplayRoomSnapshot* out);
/* Empty unless the service and the model's provider offer every slot it
 * needs; one entry per distinct label, in the order found. */
std::vector<LobbyFileNeed> netplay_lobby_file_needs(const LauncherModel* model, const NetplayService* service);
/* A member's "mod/feature;..." list as distinct labels joined by ", ". */
std::string netplay_missing_files_text(const LauncherModel* model, const char* list);

struct FileLabelContext {
  const RecompLauncherCModProvider* provider;
  std::vector<std::string>* labels;
};
/* One "mod/feature" item's labels added to the context's list. */
void add_feature_file_labels(FileLabelContext* context, const std::string& item);

#endif
