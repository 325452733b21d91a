/*
 * Draws a chat log and its input line over three service calls bundled in ChatOps. Log lines are
 * fetched again on every draw, filtered by moderation and converted to emoji glyphs, while the
 * caller's last_seen number decides when to scroll. Typed text passes through the edit callback
 * into glyph form and is turned back into plain UTF-8 just before sending. The caller owns the
 * input buffer, last_seen and refocus, and must keep them from frame to frame.
 */
#include "launcher/netplay/chat_panel.h"

#include <cstring>

#include "launcher/netplay/moderation.h"
#include "launcher/netplay/player_menu.h"
#include "launcher/text/emoji_text.h"
#include "launcher/ui/helpers.h"

namespace {

constexpr size_t kConvertSize = 1024;

// Plain UTF-8 and back into glyph form.
void reglyph(const char* text, char* out) {
  // out must hold kConvertSize bytes. Restoring first brings glyphs already in the text and newly
  // typed UTF-8 emoji to one form, so converting mixed text is consistent.
  char plain[kConvertSize];
  restore_emoji_glyphs(text, plain, sizeof plain);
  substitute_emoji_glyphs(plain, out, kConvertSize);
}

void draw_line(LauncherModel* m, const LauncherTheme* t, NetplayChatLine& line) {
  line.text[sizeof line.text - 1] = 0;
  char text[640];
  substitute_emoji_glyphs(line.text, text, sizeof text);
  // System lines have no name or player menu, so they finish before those fields are touched.
  if (line.is_system) {
    ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->text_muted));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    return;
  }
  line.name[sizeof line.name - 1] = 0;
  line.account_id[sizeof line.account_id - 1] = 0;
  line.message_id[sizeof line.message_id - 1] = 0;
  char name[128];
  substitute_emoji_glyphs(line.name[0] ? line.name : "?", name, sizeof name);
  ImGui::TextColored(qvx_color_vec4(line.is_local ? t->good : t->accent), "%s", name);
  if (!line.is_local) draw_player_menu(m, t, line.account_id, line.name, line.message_id);
  ImGui::SameLine(0.0f, 6.0f);
  ImGui::TextUnformatted(text);
}

void draw_log(LauncherModel* m, const LauncherTheme* t, const ChatOps& ops, int32_t count, const char* empty_text,
              int32_t* last_seen) {
  ImGui::PushTextWrapPos(0.0f);
  // Stays 0 when no line could be read, which also resets last_seen after a log has emptied.
  int32_t newest = 0;
  if (count <= 0) {
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", empty_text ? empty_text : "");
  } else {
    for (int32_t i = 0; i < count; ++i) {
      NetplayChatLine line{};
      if (!ops.get || !ops.get(ops.user, i, &line)) continue;
      // Taken before the moderation check, so a hidden line also counts as the newest.
      newest = line.number;
      // moderation_is_hidden reads the id before draw_line gets to terminate it.
      line.account_id[sizeof line.account_id - 1] = 0;
      if (!line.is_system && !line.is_local && moderation_is_hidden(line.account_id)) continue;
      ImGui::PushID(i);
      draw_line(m, t, line);
      ImGui::PopID();
    }
  }
  ImGui::PopTextWrapPos();
  // Scrolls only when the newest number changes. With last_seen 41 and newest 42 the log jumps to
  // its end once; after that the two match and the player can scroll up undisturbed.
  if (newest != *last_seen) {
    ImGui::SetScrollHereY(1.0f);
    *last_seen = newest;
  }
}

// Trailing spaces off the buffer; the text after the leading ones.
const char* trimmed(char* input) {
  // Works in place: "  hi  " leaves "  hi" in the buffer and returns "hi". A buffer of spaces
  // alone becomes empty.
  size_t n = std::strlen(input);
  while (n > 0 && input[n - 1] == ' ') input[--n] = 0;
  const char* p = input;
  while (*p == ' ') ++p;
  return p;
}

void send(LauncherModel* m, const ChatOps& ops, const char* failure_text, char* input) {
  const char* text = trimmed(input);
  if (!*text) return;
  char plain[kConvertSize];
  restore_emoji_glyphs(text, plain, sizeof plain);
  // Only a result of 0 clears the input. On failure, or without a send call, the typed text stays
  // for another try and failure_text goes to the model's status.
  if (ops.send && ops.send(ops.user, plain) == 0) {
    input[0] = 0;
    return;
  }
  launcher_copy_text(m->netplay_status, sizeof m->netplay_status, failure_text);
}

}  // namespace

int chat_emoji_edit_callback(ImGuiInputTextCallbackData* d) {
  if (!d || d->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
  char converted[kConvertSize];
  reglyph(d->Buf, converted);
  const size_t length = std::strlen(converted);
  // Text that is already converted is left alone, and so is text whose converted form plus its
  // terminator would not fit the edit buffer.
  if (std::strcmp(converted, d->Buf) == 0 || length + 1 > (size_t)d->BufSize) return 0;
  int cursor = d->CursorPos < 0 ? 0 : d->CursorPos > d->BufTextLen ? d->BufTextLen : d->CursorPos;
  char prefix[kConvertSize];
  // The text before the cursor is converted separately, because its new length is the new cursor
  // position. If a 4-byte emoji becomes a 3-byte glyph, a cursor at 5 after "a" and the emoji
  // moves to 4.
  const size_t take = (size_t)cursor < sizeof prefix - 1 ? (size_t)cursor : sizeof prefix - 1;
  std::memcpy(prefix, d->Buf, take);
  prefix[take] = 0;
  char prefix_converted[kConvertSize];
  reglyph(prefix, prefix_converted);
  // DeleteChars and InsertChars keep ImGui's length and change tracking right. They also move the
  // cursor, so it is set afterwards.
  d->DeleteChars(0, d->BufTextLen);
  d->InsertChars(0, converted);
  const int at = (int)std::strlen(prefix_converted);
  d->CursorPos = d->SelectionStart = d->SelectionEnd = at;
  return 0;
}

void draw_chat_panel(LauncherModel* m, const LauncherTheme* t, const ChatOps& ops, const char* id, const char* title,
                     const char* empty_text, const char* hint, const char* failure_text, char* input,
                     size_t input_size, int32_t* last_seen, uint8_t* refocus) {
  // Returns before PushID, which keeps ImGui's ID stack balanced.
  if (!m || !t || !input || input_size == 0 || !last_seen || !refocus) return;
  ImGui::PushID(id ? id : "chat");
  if (title && title[0]) {
    ImGui::TextColored(qvx_color_vec4(t->accent2), "%s", title);
    ImGui::Spacing();
  }
  // Leaves room for the input row: 300 available with a frame height of 20 gives a log of 270. The
  // floor of 80 keeps the log usable in a small window.
  float log_height = ImGui::GetContentRegionAvail().y - (ImGui::GetFrameHeight() + 10.0f);
  if (log_height < 80.0f) log_height = 80.0f;
  const int32_t count = ops.count ? ops.count(ops.user) : 0;
  if (ImGui::BeginChild("##chat_log", ImVec2(0.0f, log_height), ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened))
    draw_log(m, t, ops, count, empty_text, last_seen);
  // ImGui requires EndChild whatever BeginChild returned.
  ImGui::EndChild();

  // Sets aside the 72 of the Send button and the gap of 8, so 400 available leaves 320 for the
  // input.
  const float width = ImGui::GetContentRegionAvail().x - 72.0f - 8.0f;
  // Enter ends the edit, so focus is given back on the next draw. SetKeyboardFocusHere applies to
  // the next widget and must come before the input.
  if (*refocus) {
    ImGui::SetKeyboardFocusHere();
    *refocus = 0;
  }
  ImGui::SetNextItemWidth(width > 1.0f ? width : 1.0f);
  const bool enter = ImGui::InputTextWithHint(
      "##chat_edit", hint ? hint : "", input, input_size,
      ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackEdit, chat_emoji_edit_callback);
  if (enter) *refocus = 1;
  ImGui::SameLine(0.0f, 8.0f);
  const bool pressed = ImGui::Button("Send", ImVec2(72.0f, 0.0f));
  if (enter || pressed) send(m, ops, failure_text, input);
  ImGui::PopID();
}

void draw_lobby_chat(LauncherModel* m, const LauncherTheme* t, const NetplayService* s, bool hide_title) {
  if (!m || !t) return;
  // All three calls are needed; if one is missing, the note below is drawn instead.
  if (s && s->send_lobby_chat && s->lobby_chat_count && s->get_lobby_chat) {
    const ChatOps ops{s->user, s->send_lobby_chat, s->lobby_chat_count, s->get_lobby_chat};
    draw_chat_panel(m, t, ops, "lobby_chat", hide_title ? nullptr : "CHAT",
                    "Say hello \xE2\x80\x94 everyone in the room sees this.", "Message the lobby\xE2\x80\xA6",
                    "Chat is not available in this room.", m->lobby_chat_input, sizeof m->lobby_chat_input,
                    &m->lobby_chat_seen, &m->lobby_chat_refocus);
    return;
  }
  ImGui::TextColored(qvx_color_vec4(t->accent2), "CHAT");
  ImGui::Spacing();
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "This build does not have lobby chat.");
  ImGui::PopTextWrapPos();
}
