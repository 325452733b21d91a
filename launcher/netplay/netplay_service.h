/* The netplay service a host may hand the launcher: a C table whose slot 0
 * is the user data handed back to every call and whose slots 1..125 are the
 * service's operations in a fixed order. Every slot is optional (null: not
 * offered). This program's host supplies no service; tests build fake tables
 * by slot number. */
#ifndef QUILLON_LAUNCHER_NETPLAY_NETPLAY_SERVICE_H
#define QUILLON_LAUNCHER_NETPLAY_NETPLAY_SERVICE_H

#include <stddef.h>
#ifndef __cplusplus
#include <assert.h> /* static_assert in C */
#endif
#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Counts the user pointer as well as the 125 operations. The size check at the end ties it to the
   struct, so the two must change together. */
#define NETPLAY_SERVICE_SLOTS 126

/* Every member is one pointer wide, so a member's offset is its slot number times the pointer
   size: with 8-byte pointers kick_member, slot 29, lies at 232 and the table takes 1008 bytes. A
   field put in the middle would shift all later ones and make a host built for the old order
   supply the wrong functions. Callers test a slot for null before using it, as the seat tables do
   with move_member. */
typedef struct NetplayService {
  /* Goes back as the first argument of each operation, as in s->kick_member(s->user, seat). */
  void* user;
  const char* (*lobby_server_url)(void* user);
  void (*set_lobby_server_url)(void* user, const char* address);
  void (*connect)(void* user);
  int32_t (*is_connected)(void* user);
  void (*poll)(void* user);
  void (*set_player_name)(void* user, const char* name);
  const char* (*default_player_name)(void* user);
  void (*refresh_lobbies)(void* user);
  int32_t (*lobby_count)(void* user);
  /* (index, 192-byte row, 48-byte extra block) -> non-zero when filled. */
  int32_t (*get_lobby)(void* user, int32_t index, void* row, void* extra);
  /* The caller owns the buffer and passes its capacity along, so the service can keep its text
     within it. */
  int32_t (*primary_address)(void* user, char* buffer, size_t size);
  int32_t (*get_public_address)(void* user, char* buffer, size_t size);
  /* The settings type comes from launcher_model.h, which is why this header includes it. Note that
     lan is a single byte while max_players is an int32_t; a host's function has to match these
     types exactly. */
  int32_t (*create_lobby)(void* user, const char* name, const char* endpoint, const char* password, const LauncherSettings* settings, uint8_t lan, int32_t max_players);
  int32_t (*join_lobby)(void* user, const char* lobby_id, const char* password, const char* local_endpoint);
  void (*leave_lobby)(void* user);
  /* Non-zero while in a lobby; the session query of the launch gate. */
  int32_t (*in_lobby)(void* user);
  /* Also called by the local-seat lookup when no member is local. */
  int32_t (*is_lobby_host)(void* user);
  int32_t (*member_count)(void* user);
  /* (index, zeroed 424-byte member record) -> non-zero when filled. */
  int32_t (*get_member)(void* user, int32_t index, void* record);
  /* Both numbers are seats in the service's own numbering, not rows of a table. Offering this slot
     is also what lets a host drag the row of any occupied seat. */
  int32_t (*move_member)(void* user, int32_t from_seat, int32_t to_seat);
  /* Asked once when netplay opens at start: non-zero when signed in. */
  int32_t (*startup_status)(void* user);
  int32_t (*startup_ready)(void* user);
  void (*set_mods_ready)(void* user, int32_t ready);
  int32_t (*start_match)(void* user, const LauncherSettings* settings);
  int32_t (*launch_pending)(void* user);
  void (*launch_taken)(void* user);
  /* The record is untyped, so the compiler cannot check its size or layout; both sides have to
     agree on them separately. The same goes for the other operations that take a void* record. */
  int32_t (*take_launch_record)(void* user, void* record);
  /* (index 0..7, zeroed 128-byte record: address 64, label 64) -> non-zero when filled. */
  int32_t (*get_local_address)(void* user, int32_t index, void* record);
  /* Takes a seat, not a row: the kick box adds the table's base to the row, so base 8 and row 1
     ask for seat 9. */
  void (*kick_member)(void* user, int32_t seat);
  const char* (*last_error_code)(void* user);
  void (*clear_error)(void* user);
  int32_t (*get_input_delay)(void* user);
  void (*set_input_delay)(void* user, int32_t frames);
  int32_t (*manual_input_delay)(void* user);
  /* The service's line under the netplay pages (256 chars kept). */
  const char* (*service_text)(void* user);
  int32_t (*lobby_max_players)(void* user);
  int32_t (*manual_input_prediction)(void* user);
  /* Whether a lobby of that size is ready to open; below 0: no answer. */
  int32_t (*lobby_option)(void* user, int32_t lobby_size);
  int32_t (*get_rollback)(void* user);
  /* The flag is a uint8_t, as in set_spectators_allowed, whereas set_guest_cards_allowed takes an
     int32_t. The offset checks below do not look at parameter types, so such a difference has to
     be kept by hand. */
  void (*set_rollback)(void* user, uint8_t flag);
  int32_t (*get_input_prediction)(void* user);
  void (*set_input_prediction)(void* user, int32_t frames);
  int32_t (*get_multitap_analog)(void* user);
  void (*set_multitap_analog)(void* user, int32_t on);
  int32_t (*is_connecting)(void* user);
  /* The hand-off of a match negotiated before the game started:
   * (record text, reason buffer, 512) -> 0 when accepted. */
  int32_t (*parse_launch_record)(void* user, const char* record, char* reason, size_t reason_size);
  /* (zeroed NetplayMatchRecord) -> non-zero when the match was settled. */
  int32_t (*get_match)(void* user, NetplayMatchRecord* record);
  void (*begin_match)(void* user);
  const char* (*last_error)(void* user);
  void (*cancel_mod_downloads)(void* user);
  int32_t (*mod_download_progress)(void* user);
  int32_t (*mod_transfer_error)(void* user, char* buffer, size_t size);
  int32_t (*lobby_kinds_available)(void* user);
  int32_t (*lobby_kind)(void* user);
  void (*set_lobby_kind)(void* user, int32_t kind);
  void (*lobby_mods_changed)(void* user);
  int32_t (*lobby_mod_count)(void* user);
  int32_t (*get_lobby_mod)(void* user, int32_t index, void* record);
  int32_t (*missing_lobby_mods)(void* user);
  int32_t (*download_missing_mods)(void* user);
  int32_t (*mod_downloads_supported)(void* user);
  int32_t (*download_lobby_mod)(void* user, int32_t index);
  int32_t (*lobby_mod_download_progress)(void* user, int32_t index);
  /* Offering this slot or request_seat_swap is enough to let a member who is not the host drag
     their own row. */
  int32_t (*request_seat)(void* user, int32_t seat);
  int32_t (*request_seat_swap)(void* user, int32_t seat);
  /* Has two outputs besides its return value: a name, written to a buffer of the given size, and a
     seat, written through the pointer. */
  int32_t (*pending_swap_request)(void* user, char* name, size_t size, int32_t* seat);
  void (*answer_swap_request)(void* user, int32_t swap);
  int32_t (*swap_request_state)(void* user);
  void (*clear_swap_request_state)(void* user);
  int32_t (*spectators_allowed)(void* user);
  void (*set_spectators_allowed)(void* user, uint8_t flag);
  int32_t (*spectators_enabled)(void* user);
  int32_t (*spectator_slot_count)(void* user);
  /* This placeholder and the next keep spectator_seat at slot 76. Removing either would move every
     later operation down by one place. */
  void (*reserved_74)(void* user);
  void (*reserved_75)(void* user);
  int32_t (*spectator_seat)(void* user, int32_t index);
  /* Called when the local member clicks their card icon, with the card offer flipped. Its presence
     also decides whether the icon is drawn at all, even on another member's row. */
  void (*set_psx_member_state)(void* user, int32_t bios_kind, int32_t card_offer);
  int32_t (*guest_cards_allowed)(void* user);
  /* Called when the card icon on another member's row is clicked: 0 if the icon was active, 1 if
     it was not. */
  void (*set_guest_cards_allowed)(void* user, int32_t allowed);
  int32_t (*send_lobby_chat)(void* user, const char* text);
  int32_t (*lobby_chat_count)(void* user);
  int32_t (*get_lobby_chat)(void* user, int32_t index, void* record);
  int32_t (*host_may_spectate)(void* user);
  int32_t (*online_player_count)(void* user);
  int32_t (*get_online_player)(void* user, int32_t index, void* record);
  int32_t (*send_server_chat)(void* user, const char* text);
  int32_t (*server_chat_count)(void* user);
  int32_t (*get_server_chat)(void* user, int32_t index, void* record);
  int32_t (*name_rejected)(void* user, const char* name);
  int32_t (*sign_in_available)(void* user);
  int32_t (*start_sign_in)(void* user);
  /* 0 signed out, 1 waiting or checking, 2 signed in, 3 failed. */
  int32_t (*sign_in_state)(void* user);
  const char* (*account_name)(void* user);
  const char* (*account_handle)(void* user);
  const char* (*sign_in_error)(void* user);
  void (*sign_out)(void* user);
  int32_t (*set_account_display_name)(void* user, const char* name);
  /* message_ids points to an array of strings, and count gives its length. */
  int32_t (*report_message)(void* user, const char* const* message_ids, int32_t count, const char* reason_code, const char* note);
  void (*set_blocked_accounts)(void* user, const char* text);
  /* 1 LAN / Direct IP (also rescans LAN rooms), 2 lobby server. */
  void (*set_lobby_source)(void* user, int32_t source);
  int32_t (*automatch_available)(void* user);
  int32_t (*automatch_queue_count)(void* user);
  int32_t (*get_automatch_queue)(void* user, int32_t index, void* record);
  int32_t (*join_automatch)(void* user, const char* queue_id);
  void (*leave_automatch)(void* user);
  int32_t (*automatch_state)(void* user);
  int32_t (*automatch_queue_seconds)(void* user);
  int32_t (*automatch_waiting_count)(void* user);
  int32_t (*get_automatch_match)(void* user, void* record);
  void (*answer_automatch)(void* user, int32_t accept);
  const char* (*automatch_last_error)(void* user);
  int32_t (*connection_type_count)(void* user);
  /* Gives back a string and, through id_out, a number. set_connection_type takes an id and not the
     index used here, so the two must not be mixed up. */
  const char* (*connection_type)(void* user, int32_t index, int32_t* id_out);
  int32_t (*current_connection_type)(void* user);
  void (*set_connection_type)(void* user, int32_t id);
  /* Holds slot 116 so that set_lobby_player_limit stays at 117. */
  void (*reserved_116)(void* user);
  int32_t (*set_lobby_player_limit)(void* user, int32_t players);
  /* This and the two placeholders after it fill slots 118 to 120, which keeps get_match_relay at
     121. */
  void (*reserved_118)(void* user);
  void (*reserved_119)(void* user);
  void (*reserved_120)(void* user, int32_t value); /* called once with 1 after the network settings load */
  int32_t (*get_match_relay)(void* user, char* buffer, size_t size);
  void (*set_ready_to_start)(void* user, int32_t ready);
  int32_t (*relay_guest_unconnected)(void* user);
  /* Holds the place between relay_guest_unconnected at 123 and connection_type_label at 125. */
  void (*reserved_124)(void* user, int32_t value); /* called once with 1 after the network settings load */
  const char* (*connection_type_label)(void* user);
} NetplayService;

#ifdef __cplusplus
}
#endif

/* A slot's place is its number: the host fills the table by position. */
#define NETPLAY_SLOT_AT(field, slot) \
  static_assert(offsetof(NetplayService, field) == (slot) * sizeof(void*), #field " sits at its slot")
/* The slot numbers are written out by hand and so do not depend on the order of the struct. Each
   line compares a field's offset with its number times the pointer size, and on a mismatch the
   build stops with the field's name in the message. Only places are compared: a changed parameter
   list still passes. */
NETPLAY_SLOT_AT(user, 0);
NETPLAY_SLOT_AT(lobby_server_url, 1);
NETPLAY_SLOT_AT(set_lobby_server_url, 2);
NETPLAY_SLOT_AT(connect, 3);
NETPLAY_SLOT_AT(is_connected, 4);
NETPLAY_SLOT_AT(poll, 5);
NETPLAY_SLOT_AT(set_player_name, 6);
NETPLAY_SLOT_AT(default_player_name, 7);
NETPLAY_SLOT_AT(refresh_lobbies, 8);
NETPLAY_SLOT_AT(lobby_count, 9);
NETPLAY_SLOT_AT(get_lobby, 10);
NETPLAY_SLOT_AT(primary_address, 11);
NETPLAY_SLOT_AT(get_public_address, 12);
NETPLAY_SLOT_AT(create_lobby, 13);
NETPLAY_SLOT_AT(join_lobby, 14);
NETPLAY_SLOT_AT(leave_lobby, 15);
NETPLAY_SLOT_AT(in_lobby, 16);
NETPLAY_SLOT_AT(is_lobby_host, 17);
NETPLAY_SLOT_AT(member_count, 18);
NETPLAY_SLOT_AT(get_member, 19);
/* If a field were inserted anywhere before move_member, it would land at slot 21 and this check
   would fail, as would the later ones. */
NETPLAY_SLOT_AT(move_member, 20);
NETPLAY_SLOT_AT(startup_status, 21);
NETPLAY_SLOT_AT(startup_ready, 22);
NETPLAY_SLOT_AT(set_mods_ready, 23);
NETPLAY_SLOT_AT(start_match, 24);
NETPLAY_SLOT_AT(launch_pending, 25);
NETPLAY_SLOT_AT(launch_taken, 26);
NETPLAY_SLOT_AT(take_launch_record, 27);
NETPLAY_SLOT_AT(get_local_address, 28);
NETPLAY_SLOT_AT(kick_member, 29);
NETPLAY_SLOT_AT(last_error_code, 30);
NETPLAY_SLOT_AT(clear_error, 31);
NETPLAY_SLOT_AT(get_input_delay, 32);
NETPLAY_SLOT_AT(set_input_delay, 33);
NETPLAY_SLOT_AT(manual_input_delay, 34);
NETPLAY_SLOT_AT(service_text, 35);
NETPLAY_SLOT_AT(lobby_max_players, 36);
NETPLAY_SLOT_AT(manual_input_prediction, 37);
NETPLAY_SLOT_AT(lobby_option, 38);
NETPLAY_SLOT_AT(get_rollback, 39);
NETPLAY_SLOT_AT(set_rollback, 40);
NETPLAY_SLOT_AT(get_input_prediction, 41);
NETPLAY_SLOT_AT(set_input_prediction, 42);
NETPLAY_SLOT_AT(get_multitap_analog, 43);
NETPLAY_SLOT_AT(set_multitap_analog, 44);
NETPLAY_SLOT_AT(is_connecting, 45);
NETPLAY_SLOT_AT(parse_launch_record, 46);
NETPLAY_SLOT_AT(get_match, 47);
NETPLAY_SLOT_AT(begin_match, 48);
NETPLAY_SLOT_AT(last_error, 49);
NETPLAY_SLOT_AT(cancel_mod_downloads, 50);
NETPLAY_SLOT_AT(mod_download_progress, 51);
NETPLAY_SLOT_AT(mod_transfer_error, 52);
NETPLAY_SLOT_AT(lobby_kinds_available, 53);
NETPLAY_SLOT_AT(lobby_kind, 54);
NETPLAY_SLOT_AT(set_lobby_kind, 55);
NETPLAY_SLOT_AT(lobby_mods_changed, 56);
NETPLAY_SLOT_AT(lobby_mod_count, 57);
NETPLAY_SLOT_AT(get_lobby_mod, 58);
NETPLAY_SLOT_AT(missing_lobby_mods, 59);
NETPLAY_SLOT_AT(download_missing_mods, 60);
NETPLAY_SLOT_AT(mod_downloads_supported, 61);
NETPLAY_SLOT_AT(download_lobby_mod, 62);
NETPLAY_SLOT_AT(lobby_mod_download_progress, 63);
NETPLAY_SLOT_AT(request_seat, 64);
NETPLAY_SLOT_AT(request_seat_swap, 65);
NETPLAY_SLOT_AT(pending_swap_request, 66);
NETPLAY_SLOT_AT(answer_swap_request, 67);
NETPLAY_SLOT_AT(swap_request_state, 68);
NETPLAY_SLOT_AT(clear_swap_request_state, 69);
NETPLAY_SLOT_AT(spectators_allowed, 70);
NETPLAY_SLOT_AT(set_spectators_allowed, 71);
NETPLAY_SLOT_AT(spectators_enabled, 72);
NETPLAY_SLOT_AT(spectator_slot_count, 73);
/* The numbers jump from 73 to 76 because the two placeholders have no checks of their own. This
   line covers them: with one missing, spectator_seat would sit at 75. */
NETPLAY_SLOT_AT(spectator_seat, 76);
NETPLAY_SLOT_AT(set_psx_member_state, 77);
NETPLAY_SLOT_AT(guest_cards_allowed, 78);
NETPLAY_SLOT_AT(set_guest_cards_allowed, 79);
NETPLAY_SLOT_AT(send_lobby_chat, 80);
NETPLAY_SLOT_AT(lobby_chat_count, 81);
NETPLAY_SLOT_AT(get_lobby_chat, 82);
NETPLAY_SLOT_AT(host_may_spectate, 83);
NETPLAY_SLOT_AT(online_player_count, 84);
NETPLAY_SLOT_AT(get_online_player, 85);
NETPLAY_SLOT_AT(send_server_chat, 86);
NETPLAY_SLOT_AT(server_chat_count, 87);
NETPLAY_SLOT_AT(get_server_chat, 88);
NETPLAY_SLOT_AT(name_rejected, 89);
NETPLAY_SLOT_AT(sign_in_available, 90);
NETPLAY_SLOT_AT(start_sign_in, 91);
NETPLAY_SLOT_AT(sign_in_state, 92);
NETPLAY_SLOT_AT(account_name, 93);
NETPLAY_SLOT_AT(account_handle, 94);
NETPLAY_SLOT_AT(sign_in_error, 95);
NETPLAY_SLOT_AT(sign_out, 96);
NETPLAY_SLOT_AT(set_account_display_name, 97);
NETPLAY_SLOT_AT(report_message, 98);
NETPLAY_SLOT_AT(set_blocked_accounts, 99);
NETPLAY_SLOT_AT(set_lobby_source, 100);
NETPLAY_SLOT_AT(automatch_available, 101);
NETPLAY_SLOT_AT(automatch_queue_count, 102);
NETPLAY_SLOT_AT(get_automatch_queue, 103);
NETPLAY_SLOT_AT(join_automatch, 104);
NETPLAY_SLOT_AT(leave_automatch, 105);
NETPLAY_SLOT_AT(automatch_state, 106);
NETPLAY_SLOT_AT(automatch_queue_seconds, 107);
NETPLAY_SLOT_AT(automatch_waiting_count, 108);
NETPLAY_SLOT_AT(get_automatch_match, 109);
NETPLAY_SLOT_AT(answer_automatch, 110);
NETPLAY_SLOT_AT(automatch_last_error, 111);
NETPLAY_SLOT_AT(connection_type_count, 112);
NETPLAY_SLOT_AT(connection_type, 113);
NETPLAY_SLOT_AT(current_connection_type, 114);
NETPLAY_SLOT_AT(set_connection_type, 115);
NETPLAY_SLOT_AT(set_lobby_player_limit, 117);
/* Likewise stands in for the unchecked slots 118 to 120, since their number decides where this
   field falls. */
NETPLAY_SLOT_AT(get_match_relay, 121);
NETPLAY_SLOT_AT(set_ready_to_start, 122);
NETPLAY_SLOT_AT(relay_guest_unconnected, 123);
NETPLAY_SLOT_AT(connection_type_label, 125);
/* The offset checks cannot notice a field added after slot 125, but this one does, because the
   struct would then be larger than 126 pointers. */
static_assert(sizeof(NetplayService) == NETPLAY_SERVICE_SLOTS * sizeof(void*), "126 slots");
#undef NETPLAY_SLOT_AT

#endif
