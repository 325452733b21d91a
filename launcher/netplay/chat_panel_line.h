/* The chat line record the netplay service fills for both chats. */
#ifndef QUILLON_LAUNCHER_NETPLAY_CHAT_PANEL_LINE_H
#define QUILLON_LAUNCHER_NETPLAY_CHAT_PANEL_LINE_H

#include <stddef.h>
#include <stdint.h>

#include "mods/contract/mod_provider.h"

/* A chat line as the service fills it (412 bytes, cleared first). */
typedef struct NetplayChatLine {
  char name[64]; /* "?" when empty */
  char message_id[40];
  char account_id[40];
  char text[256];
  int32_t is_local;
  int32_t is_system;
  int32_t number; /* the line's running number */
} NetplayChatLine;

QUILLON_RECORD_SIZE(NetplayChatLine, 412);
QUILLON_RECORD_AT(NetplayChatLine, text, 144);
QUILLON_RECORD_AT(NetplayChatLine, is_local, 400);
QUILLON_RECORD_AT(NetplayChatLine, number, 408);

#endif
