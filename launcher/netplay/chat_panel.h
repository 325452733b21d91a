/* The chat panel both netplay chats share (the lobby browser's server chat
 * and the lobby room's chat): a log asked of the service every frame and
 * an input line with "Send". Texts from the service are drawn with emoji
 * glyphs; typed text is kept in glyph form while edited and sent as plain
 * UTF-8. */
#ifndef QUILLON_LAUNCHER_NETPLAY_CHAT_PANEL_H
#define QUILLON_LAUNCHER_NETPLAY_CHAT_PANEL_H

#include <stddef.h>
#include <stdint.h>

#include "imgui.h"
#include "launcher/record/launcher_model.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/record/theme_palette.h"
#include "launcher/netplay/chat_panel_line.h"

/* One chat's three service calls, built by the caller each frame. */
struct ChatOps {
  void* user;
  int32_t (*send)(void* user, const char* text); /* 0 = sent */
  int32_t (*count)(void* user);
  int32_t (*get)(void* user, int32_t index, void* line); /* nonzero = filled */
};

void draw_chat_panel(LauncherModel* model, const LauncherTheme* theme, const ChatOps& ops, const char* id,
                     const char* title, const char* empty_text, const char* hint, const char* failure_text,
                     char* input, size_t input_size, int32_t* last_seen, uint8_t* refocus);
/* The lobby chat over the service's lobby-chat slots, or the note that
 * this build has none; "CHAT" is drawn unless hide_title. */
void draw_lobby_chat(LauncherModel* model, const LauncherTheme* theme, const NetplayService* service,
                     bool hide_title);
/* The chat input's edit callback: an emoji typed as UTF-8 becomes its
 * glyph, the cursor staying after the same characters. */
int chat_emoji_edit_callback(ImGuiInputTextCallbackData* data);

#endif
