/* The layer of small helpers between Dear ImGui's widgets and the model:
 * text and colour helpers, a few self-contained widgets, the launcher-wide
 * toast, status predicates, a page visibility test and the accessors through
 * which every page reaches the host's netplay service. */
#ifndef QUILLON_LAUNCHER_UI_HELPERS_H
#define QUILLON_LAUNCHER_UI_HELPERS_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "gpu/image/image_texture.h"
#include "imgui.h"
#include "launcher/record/launcher_model.h"
#include "launcher/netplay/launcher_services.h"
#include "launcher/record/theme_palette.h"
#include "launcher/ui/helpers_plain.h"

struct NetplayService;

/* Text and colour. */
ImVec4 qvx_color_vec4(const ThemeRgba& colour);
/* The colour with its alpha multiplied by the factor. */
ImU32 qvx_color_u32(const ThemeRgba& colour, float alpha_factor = 1.0f);
/* The code point's UTF-8 bytes (no range or surrogate check); the count. */
int utf8_put_codepoint(uint32_t code_point, char* out);
/* The part after the last '/' or '\', or the whole text. */
const char* path_basename(const char* path);
/* ASCII-folded substring test; false for a null text or an empty needle. */
bool contains_nocase(const char* haystack, const char* needle);
/* The text when it fits the width, else "…" and the longest tail (cut at a
 * character start) that fits, else "…". Output cut to capacity. */
char* qvx_ellipsize_left(const char* text, char* out, size_t capacity, float width);
/* The inverse of substitute_emoji_glyphs: each emoji glyph's code point
 * becomes the emoji text it stands for, every other UTF-8 sequence is
 * copied (a lone or truncated lead byte as one byte). Stops before a piece
 * that does not fit; always terminated. Null or zero-size out: nothing. */
void restore_emoji_glyphs(const char* text, char* out, size_t capacity);


/* Widgets at the cursor. */
void qvx_readonly_field(const char* label, char* text, size_t capacity, const LauncherTheme* theme);
bool qvx_begin_plain_child(const char* id, ImVec2 size, ImGuiChildFlags child_flags, ImGuiWindowFlags window_flags);
void qvx_center_next_y(float band_height, float item_height);
void qvx_label_column(const char* text, const ImVec4& colour, float column_width, float min_gap);
/* The slider's index (0..32) and word for a buffer target in milliseconds. */
const char* qvx_audio_buffer_word(int32_t value_ms, int* index);
bool qvx_audio_buffer_slider(const char* id, int32_t* value_ms);

/* The toast: one launcher-wide text shown for 8 s of ImGui's clock. */
#define QVX_TOAST_SIZE 200
void qvx_show_toast(const char* text);
const char* qvx_toast_text();
double qvx_toast_expiry();
/* Non-empty and ImGui's clock has not passed the expiry. */
bool qvx_toast_visible();

/* Status predicates. */
const char* launcher_generate_blocked_reason(const LauncherModel* model);
bool launcher_system_is_psx(const LauncherModel* model);
bool launcher_system_is_ps2(const LauncherModel* model);
struct LauncherPadChoice {
  int32_t id;
  const char* label;
};
/* Fills up to 8 choices; the count. */
int launcher_pad_type_choices(const LauncherModel* model, LauncherPadChoice out[8]);
/* Which of the three pad pictures the run loop loaded player i sees. */
const UiTexture* launcher_player_pad_picture(const LauncherModel* model, int player, const UiTexture* plain,
                                             const UiTexture* analog, const UiTexture* digital);
bool launcher_display_rows_offered(const LauncherModel* model);
bool launcher_video_page_has_rows(const LauncherModel* model);

/* Netplay front end: every accessor goes through launcher_netplay_service
 * (declared with the peer-time and player-limit accessors for the netplay
 * actions in launcher/netplay/launcher_services.h). */
bool is_valid_port_text(const char* text);
bool launcher_netplay_name_rejected(const LauncherModel* model, const char* name);
bool launcher_netplay_in_lobby(const LauncherModel* model);
bool launcher_netplay_signed_in(const LauncherModel* model);
const char* launcher_netplay_display_name(const LauncherModel* model);
int launcher_netplay_local_seat(const LauncherModel* model);
int launcher_psx_netplay_card_state(const LauncherModel* model);
void launcher_open_player_name_editor(LauncherModel* model);
void launcher_netplay_refresh_addresses(LauncherModel* model);
/* "label (address)", or the address alone for an empty label. */
void format_address_choice(char* out, size_t capacity, const char* address, const char* label);
void launcher_netplay_connect(LauncherModel* model);
void launcher_netplay_refresh_lobbies(LauncherModel* model);
void launcher_netplay_join_automatch(LauncherModel* model, const char* queue);
void launcher_netplay_leave_lobby(LauncherModel* model, const NetplayService* service);
int launcher_clamp_lobby_players(LauncherModel* model);
/* The launcher-wide mark that a lobby room is open. */
bool launcher_lobby_open();
void launcher_set_lobby_open(bool open);

#endif
