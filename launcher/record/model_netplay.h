/* Netplay in the launcher's records: the match a hand-off settled and what
 * the netplay pages keep between frames. */
#ifndef QUILLON_LAUNCHER_RECORD_NETPLAY_H
#define QUILLON_LAUNCHER_RECORD_NETPLAY_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct NetplayService;
struct LauncherNetplayHooks;

/* The match a netplay hand-off settled. Only these three fields are read;
 * the rest belongs to the netplay service. */
typedef struct NetplayMatchRecord {
  uint32_t active; /* non-zero when a match is set */
  int32_t local_seat;
  uint8_t service_data[132];
  uint32_t session;
  uint8_t service_tail[104];
} NetplayMatchRecord;

/* What the netplay pages keep between frames beside the service. The
 * status line, the address choice and the Player Name dialog's open flag
 * are the lobby group's (netplay_status, host_address_choice,
 * player_name_open). */
#define LAUNCHER_LOCAL_ADDRESSES 8
typedef struct LauncherNetplayFront {
  uint8_t in_lobby;             /* for services without an in-lobby operation */
  uint8_t lobby_list_requested;
  uint8_t front_pad0;
  uint8_t name_editor_flag;     /* cleared when the editor opens */
  uint8_t host_lobby_type;      /* the host dialog's choice */
  uint8_t room_flags[2];
  uint8_t front_pad;
  int32_t network_mode;         /* 1 LAN / Direct IP, 2 online */
  int32_t host_max_players;
  int32_t room_word;
  int32_t local_address_count;  /* 0..8 */
  char local_addresses[LAUNCHER_LOCAL_ADDRESSES][128]; /* address 64, label 64 */
  char host_address[64];
  char name_editor_text[64];
} LauncherNetplayFront;

#ifdef __cplusplus
}
#endif

#endif
