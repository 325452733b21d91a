/* What the rest of the program asks of netplay: the session settings record
 * and the session interface the save-state menu and the replay recorder
 * use. This program has no netplay session: every query answers that none
 * runs, and every request is refused or ignored. */
#ifndef QUILLON_LAUNCHER_NETPLAY_H
#define QUILLON_LAUNCHER_NETPLAY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NETPLAY_ENDPOINT_SIZE 64

typedef struct NetplaySessionSettings {
  int32_t enabled;
  int32_t local_slot;
  int32_t slot_count;
  int32_t reserved_word_a; /* nothing sets or reads these two words */
  int32_t reserved_word_b;
  int32_t input_player;
  int32_t input_delay; /* frames */
  int32_t rollback_prediction; /* frames */
  int32_t rollback_mode;       /* 0 / 1 */
  uint32_t session_id;
  char bind_endpoint[NETPLAY_ENDPOINT_SIZE];
  char peer_endpoint[NETPLAY_ENDPOINT_SIZE];
  int32_t transport; /* 0 none, 1 ICE, 2 LAN */
  uint8_t reserved_tail[16]; /* cleared by the defaults, untouched otherwise */
} NetplaySessionSettings;

/* Clears the record, then the defaults; null does nothing. */
void netplay_settings_defaults(NetplaySessionSettings* settings);
/* Overrides fields from SNES_NETPLAY, SNES_NET_* and SNES_RB_PREDICTION;
 * unset or empty variables leave their field. No range checks. */
void netplay_settings_from_env(NetplaySessionSettings* settings);

/* The session interface. Every call runs on the caller's thread and never
 * blocks. Nonzero answers mean yes / accepted. */
int netplay_session_active(void);
/* This peer hosts the session and so drives the shared save-state menu. */
int netplay_is_host(void);
/* Asks every peer to pause on one common frame. */
int netplay_request_menu_pause(void);
int netplay_menu_pause_active(void);
/* Every peer has reached the paused frame. */
int netplay_pause_settled(void);
void netplay_share_menu_slot(int32_t slot);
int netplay_request_save_state(int32_t slot);
int netplay_request_load_state(int32_t slot);
/* Host only: asks every peer to leave the shared pause. */
int netplay_request_menu_resume(void);
/* A frame-time stall of the emulation thread, under a label. */
void netplay_note_stall(const char* label, uint32_t milliseconds);

/* The session layer's other entry points. Nothing in this program calls
 * them; each gives a fixed answer in this build, and the names say only
 * that answer. */
void netplay_idle_op_1(void);
void netplay_idle_op_2(void);
void netplay_idle_op_3(void);
void netplay_idle_op_4(void);
void netplay_idle_op_5(void);
void netplay_idle_op_6(void);
void netplay_idle_op_7(void);
void netplay_idle_op_8(void);
void netplay_idle_op_9(void);
void netplay_idle_op_10(void);
void netplay_idle_op_11(void);
int32_t netplay_zero_op_1(void);
int32_t netplay_zero_op_2(void);
int32_t netplay_zero_op_3(void);
int32_t netplay_zero_op_4(void);
int32_t netplay_zero_op_5(void);
int32_t netplay_zero_op_6(void);
int32_t netplay_zero_op_7(void);
int32_t netplay_zero_op_8(void);
int32_t netplay_zero_op_9(void);
int32_t netplay_zero_op_10(void);
int32_t netplay_zero_op_11(void);
int32_t netplay_zero_op_12(void);
int32_t netplay_zero_op_13(void);
int32_t netplay_zero_op_14(void);
int32_t netplay_zero_op_15(void);
int32_t netplay_zero_op_16(void);
int32_t netplay_zero_op_17(void);
int32_t netplay_zero_op_18(void);
int32_t netplay_zero_op_19(void);
int32_t netplay_zero_op_20(void);
int32_t netplay_zero_op_21(void);
int32_t netplay_minus_one_op_1(void);
int32_t netplay_minus_one_op_2(void);
int32_t netplay_two_op_1(void);
int32_t netplay_two_op_2(void);
int32_t netplay_one_op(void);
/* "none". */
const char* netplay_none_text(void);
/* One process-wide flag, 0 at start. */
void netplay_flag_raise(void);
int32_t netplay_flag_get(void);
void netplay_flag_lower(void);

#ifdef __cplusplus
}
#endif

#endif
