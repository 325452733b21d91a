/*
 * Turns theme colours, text and model flags into what the launcher pages draw. The widget helpers
 * work at ImGui's current cursor and undo their own style and ID pushes before returning, so a
 * page can place them between its other items; the child region stays open for the caller to end.
 * Text measuring and the toast clock need a live ImGui context. The toast text, its expiry and the
 * lobby mark are file-level variables shared by all callers. The questions about the model accept
 * a null model and then give a fixed fallback answer.
 */
#include "launcher/ui/helpers.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "launcher/model/gate.h"
#include "launcher/model/settings_ops.h"
#include "launcher/pages/page_draws.h"

ImVec4 qvx_color_vec4(const ThemeRgba& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// The factor touches alpha alone, and ImGui's conversion saturates each channel to 0..1, so a
// product above 1 becomes opaque instead of wrapping.
ImU32 qvx_color_u32(const ThemeRgba& c, float factor) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * factor));
}

// No terminator is written, and out needs room for four bytes. U+2026 takes the three-byte branch
// and gives E2 80 A6.
int utf8_put_codepoint(uint32_t c, char* out) {
  if (c < 0x80) {
    out[0] = (char)c;
    return 1;
  }
  if (c < 0x800) {
    out[0] = (char)(0xC0 | (c >> 6));
    out[1] = (char)(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = (char)(0xE0 | (c >> 12));
    out[1] = (char)(0x80 | ((c >> 6) & 0x3F));
    out[2] = (char)(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = (char)(0xF0 | (c >> 18));
  out[1] = (char)(0x80 | ((c >> 12) & 0x3F));
  out[2] = (char)(0x80 | ((c >> 6) & 0x3F));
  out[3] = (char)(0x80 | (c & 0x3F));
  return 4;
}

// The result points into path and lives no longer than it. A path that ends in a separator gives
// an empty string.
const char* path_basename(const char* path) {
  if (!path) return "";
  const char* last = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') last = p + 1;
  return last;
}

bool contains_nocase(const char* haystack, const char* needle) {
  if (!haystack || !needle || !*needle) return false;
  // Both sides go through this fold, which leaves bytes outside A-Z alone, so accented UTF-8
  // letters match only in the same case.
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; };
  for (const char* h = haystack; *h; ++h) {
    size_t i = 0;
    while (needle[i] && h[i] && fold(h[i]) == fold(needle[i])) ++i;
    if (!needle[i]) return true;
  }
  return false;
}

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// At most limit bytes of text, never ending inside a character.
size_t whole_chars(const char* text, size_t n, size_t limit) {
  if (n <= limit) return n;
  // Since n is above limit here, text[cut] is still inside the text. For "aé" (61 C3 A9) and a
  // limit of 2, the byte at 2 is a continuation, so the cut steps back to 1 and the é is dropped
  // whole.
  size_t cut = limit;
  while (cut > 0 && continuation((unsigned char)text[cut])) --cut;
  return cut;
}

// Capacity must be at least 1, because capacity - 1 would wrap at zero; the public caller checks
// this first.
void copy_cut(char* out, size_t capacity, const char* text, size_t n) {
  const size_t k = whole_chars(text, n, capacity - 1);
  std::memcpy(out, text, k);
  out[k] = 0;
}

float text_width(const char* begin, const char* end) { return ImGui::CalcTextSize(begin, end, false).x; }

}  // namespace

char* qvx_ellipsize_left(const char* text, char* out, size_t capacity, float width) {
  if (!out || capacity == 0) return out;
  static const char kDots[] = "\xE2\x80\xA6";  // "…"
  const char* t = text ? text : "";
  const size_t n = std::strlen(t);
  if (text_width(t, t + n) <= width) {
    copy_cut(out, capacity, t, n);
    return out;
  }
  char work[320];
  // The full text has already failed, so the search starts one byte in and drops characters from
  // the left. Tails get shorter as i grows, so the first one that fits is the longest.
  for (size_t i = 1; i < n; ++i) {
    // A cut inside a character would draw a replacement glyph.
    if (continuation((unsigned char)t[i])) continue;
    // The subtraction reserves three bytes for the ellipsis and one for the terminator, leaving
    // 316 bytes of tail in work.
    const size_t tail = whole_chars(t + i, n - i, sizeof work - 1 - 3);
    std::memcpy(work, kDots, 3);
    std::memcpy(work + 3, t + i, tail);
    work[3 + tail] = 0;
    if (text_width(work, work + 3 + tail) <= width) {
      copy_cut(out, capacity, work, 3 + tail);
      return out;
    }
  }
  // Reached for a text with no fitting tail; the ellipsis is written even if it is itself wider
  // than width. With a capacity below 4 the character-safe cut leaves an empty string.
  copy_cut(out, capacity, kDots, 3);
  return out;
}

void qvx_readonly_field(const char* label, char* text, size_t capacity, const LauncherTheme* theme) {
  if (!text || capacity == 0 || !theme) return;
  // One dimmed colour serves the normal, hovered and active frame, so the field does not react
  // like an editable one. Alpha keeps the theme's value.
  ImVec4 frame = qvx_color_vec4(theme->control);
  frame.x *= 0.65f;
  frame.y *= 0.65f;
  frame.z *= 0.65f;
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(theme->text_muted));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, frame);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, frame);
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, frame);
  ImGui::InputText(label ? label : "##readonly", text, capacity, ImGuiInputTextFlags_ReadOnly);
  ImGui::PopStyleColor(4);
}

// Regions are flattened for navigation: Tab and the arrows cross their
// borders (body, columns, panels, footer) instead of stopping at them.
bool qvx_begin_plain_child(const char* id, ImVec2 size, ImGuiChildFlags child_flags, ImGuiWindowFlags window_flags) {
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
  // ImGui reads the background colour inside BeginChild, so it can be popped at once. The caller
  // must call EndChild even when this returns false.
  const bool open = ImGui::BeginChild(id, size, child_flags | ImGuiChildFlags_NavFlattened, window_flags);
  ImGui::PopStyleColor();
  return open;
}

void qvx_center_next_y(float band_height, float item_height) {
  // A 20-pixel item in a 40-pixel band moves down by 10; an item taller than the band moves up.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (band_height - item_height) / 2.0f);
}

void qvx_label_column(const char* text, const ImVec4& colour, float column_width, float min_gap) {
  const char* t = text ? text : "";
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(t);
  ImGui::PopStyleColor();
  const float w = ImGui::CalcTextSize(t).x;
  // The spacing is counted from the end of the label, so the next item starts column_width after
  // the label's start. With a column of 100 and a gap of 20, a 90-wide label leaves only 10, so
  // the gap wins and the item starts at 110.
  ImGui::SameLine(0.0f, column_width - w > min_gap ? column_width - w : min_gap);
}

const char* qvx_audio_buffer_word(int32_t v, int* index) {
  int i;
  const char* word;
  if (v < 20) {
    i = 0;
    word = "Experimental";
  } else if (v > 180) {
    i = 32;
    word = "More reserve";
  } else {
    // Integer division rounds down to a slider stop: 73 gives index 10, the same stop as 70, yet
    // its word is "More reserve" because only exactly 70 is "Recommended". Values outside 20..180
    // are pinned to the end stops above.
    i = (v - 20) / 5;
    word = v == 20 ? "Experimental / Unstable" : v < 70 ? "Experimental" : v == 70 ? "Recommended" : "More reserve";
  }
  if (index) *index = i;
  return word;
}

bool qvx_audio_buffer_slider(const char* id, int32_t* value) {
  if (!value) return false;
  int index = 0;
  const char* word = qvx_audio_buffer_word(*value, &index);
  char shown[64];
  std::snprintf(shown, sizeof shown, "%d ms - %s", (int)*value, word);
  ImGui::PushID(id ? id : "##audio_buffer");
  bool changed = false;
  // The slider moves over 33 stops, not milliseconds, and typed input is off because a typed
  // number would be taken as an index. The value is written only when the slider changes, so an
  // off-step 73 survives being displayed. The label was formatted beforehand and shows a new value
  // on the next frame.
  if (ImGui::SliderInt("##buffer", &index, 0, 32, shown, ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput)) {
    *value = index * 5 + 20;
    changed = true;
  }
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("20-180 ms target in 5 ms steps. Next game start only. 70 ms: Recommended/default. Below 70 ms: "
                      "Experimental; 20 ms: unstable. Above 70 ms: more buffer reserve. This is not measured speaker "
                      "latency.");
  if (ImGui::Button("Reset to Defaults")) {
    *value = 70;
    changed = true;
  }
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("Reset Audio Buffer to 70 ms. Applies at the next game start; other settings are unchanged.");
  ImGui::PopID();
  return changed;
}

namespace {
char g_toast[QVX_TOAST_SIZE] = "";
double g_toast_expiry = 0.0;
bool g_lobby_open = false;
}  // namespace

void qvx_show_toast(const char* text) {
  launcher_copy_text(g_toast, sizeof g_toast, text);
  // A new toast replaces the old one and restarts the time. Expiry does not clear the text, so
  // qvx_toast_text keeps returning it and visibility has to be asked separately.
  g_toast_expiry = ImGui::GetTime() + 8.0;
}
const char* qvx_toast_text() { return g_toast; }
double qvx_toast_expiry() { return g_toast_expiry; }
bool qvx_toast_visible() { return g_toast[0] && ImGui::GetTime() <= g_toast_expiry; }

// This picks a reason but does not decide whether generation is blocked, so it returns text even
// when nothing stands in the way. The missing hooks are tested before the image because choosing a
// disc would not help without them.
const char* launcher_generate_blocked_reason(const LauncherModel* m) {
  if (!m) return "Generate is unavailable.";
  if (!m->generate_hook && !m->build_hook)
    return "Generate is unavailable (project/SDK not found).\nLaunch from Quenmere Launcher, or run the game from its "
           "source tree (src/current).";
  if (m->game_image_chosen && m->game_image_path[0]) return "Generate is unavailable.";
  return "Select a disc image first";
}

namespace {
bool system_is(const LauncherModel* m, const char* id) {
  return m && m->system && m->system->id && std::strcmp(m->system->id, id) == 0;
}
// Clamps to 0..7, which keeps an out-of-range player number inside the per-player settings arrays.
int player_index(int i) { return i < 0 ? 0 : i > 7 ? 7 : i; }
}  // namespace

bool launcher_system_is_psx(const LauncherModel* m) { return system_is(m, "psx"); }
bool launcher_system_is_ps2(const LauncherModel* m) { return system_is(m, "ps2"); }

int launcher_pad_type_choices(const LauncherModel* m, LauncherPadChoice out[8]) {
  if (!out) return 0;
  const SystemDescriptor* d = m ? m->system : nullptr;
  const bool negcon = m && launcher_has_negcon(m);
  int n = 0;
  if (d && d->pad_types && d->pad_type_count > 0) {
    for (int i = 0; i < d->pad_type_count && n < 8; ++i) out[n++] = {d->pad_types[i].id, d->pad_types[i].name};
    // NeGcon needs a free slot after the descriptor's own types: two types give three choices,
    // while a descriptor with eight leaves it out. The labels point at the descriptor's strings
    // and are not copied.
    if (d->pad_type_count < 8 && negcon) out[n++] = {3, "NeGcon"};
    return n;
  }
  out[n++] = {1, "Analog"};
  out[n++] = {2, "D-Pad"};
  if (negcon) out[n++] = {3, "NeGcon"};
  return n;
}

const UiTexture* launcher_player_pad_picture(const LauncherModel* m, int player, const UiTexture* plain,
                                             const UiTexture* analog, const UiTexture* digital) {
  const SystemDescriptor* d = m ? m->system : nullptr;
  // Without an analog picture named by the descriptor, the other two pictures are not considered.
  if (!d || !d->pad_picture_analog || !*d->pad_picture_analog) return plain;
  const int i = player_index(player);
  const bool listed = d->pad_types && d->pad_type_count > 0;
  // A keyboard player gets the digital picture only when the system lists no pad types; otherwise
  // the chosen type decides, where 2 is the id of "D-Pad" in the default choices.
  if (m->settings.input_source[i] == LAUNCHER_SOURCE_KEYBOARD && !listed) return digital;
  return m->settings.pad_type[i] == 2 ? digital : analog;
}

bool launcher_display_rows_offered(const LauncherModel* m) {
  if (!m) return false;
  return m->window_size_offered || launcher_has_renderer_choice(m) || m->resolution_controls_offered ||
         m->automatic_quality_offered || m->antialiasing_offered || m->texture_filtering_offered ||
         m->screen_model_offered || m->scanlines_offered || m->fmv_filter_offered ||
         m->frame_interpolation_offered || m->skip_fmvs_offered || m->rewind_offered;
}

bool launcher_video_page_has_rows(const LauncherModel* m) {
  if (!m) return false;
  // Any display row is enough for the page, so a new display option belongs in
  // launcher_display_rows_offered and is picked up here.
  if (launcher_display_rows_offered(m)) return true;
  if ((m->aspect_list && m->aspect_count > 0) || m->aspect_mask) return true;
  return m->shader_offered || m->linear_filter_offered || m->affine_smoothing_offered || m->frame_blend_offered ||
         m->vsync_offered || m->run_ahead_offered || (m->screen_layouts && m->screen_layout_count > 0) ||
         m->integer_scaling_offered || m->hd_textures_offered;
}

bool launcher_page_identity_visible(const LauncherModel* m) { return m && m->online_identity_offered; }
bool launcher_page_solar_visible(const LauncherModel* m) { return m && m->solar_sensor_offered; }

bool launcher_lobby_open() { return g_lobby_open; }
void launcher_set_lobby_open(bool open) { g_lobby_open = open; }
