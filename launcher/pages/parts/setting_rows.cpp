// The row layout: label, control width and the choice combo.
#include "launcher/pages/parts/setting_rows.h"

#include <algorithm>
#include <cstring>

#include "imgui.h"
#include "launcher/pages/page_colours.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"
#include "mods/option_overrides.h"

// Lays out one settings row: a muted label, then a control whose width is worked out beforehand. A
// row first measures its widest choice, turns that into a control width, passes the width to the
// label call, which leaves the cursor where the control starts, and then draws the control. This
// flag switches both the width and the label placement to the grouped layout, so it must not
// change between the two calls of one row.
bool settings_grouped_layout = false;

// Every scale the game opens at (config.ini's WindowScale, 1 to 10).
const SettingChoice kWindowScaleChoices[10] = {{1, "1x"}, {2, "2x"}, {3, "3x"}, {4, "4x"}, {5, "5x"},
                                               {6, "6x"}, {7, "7x"}, {8, "8x"}, {9, "9x"}, {10, "10x"}};
const SettingChoice kRunAheadChoices[5] = {
    {0, "Off"}, {1, "1 frame"}, {2, "2 frames"}, {3, "3 frames"}, {4, "4 frames"}};
const SettingChoice kFullscreenChoices[3] = {{0, "Off"}, {1, "Borderless"}, {2, "Exclusive"}};
// The values are not in list order: Off is 2 and On is 1. VRR must stay last, because
// vsync_control_width leaves it out by counting only the first three.
const SettingChoice kVsyncChoices[4] = {{2, "Off"}, {1, "On"}, {3, "Adaptive"}, {4, "VRR"}};

namespace {

struct LabelTooltip {
  const char* label;
  const char* tooltip;
};
// Looked up by the exact label text, so a row whose label is reworded loses its tooltip until the
// entry here is reworded too.
const LabelTooltip kLabelTooltips[] = {
    {"Volume", "Adjust output volume without changing game speed."},
    {"Sample rate", "Choose the host audio output sample rate; game speed is unchanged."},
    {"High-quality SPU", "Enhanced audio processing where supported; audible differences can be subtle."},
    {"VSync",
     "Synchronize presentation with the display to reduce tearing. This does not increase game simulation speed."},
    {"Renderer", "Choose the graphics backend. OpenGL is needed for external texture replacements."},
    {"Internal resolution", "Choose the resolution used to draw the game; higher settings require more GPU work."},
    {"Dynamic resolution", "Allow internal resolution to decrease when the GPU cannot keep up."},
    {"Lowest resolution", "Lowest resolution permitted by dynamic resolution."},
    {"Antialiasing", "Smooth polygon edges; higher quality can require more GPU work."},
    {"FMV filtering", "Choose how original video frames are scaled. This does not add video detail."},
    {"Language", "Select the launcher interface language. The game's own language may be selected separately."},
};

float gap(const LauncherTheme* theme) { return theme ? theme->gap : 16.0f; }
float gap_small(const LauncherTheme* theme) { return theme ? theme->gap_small : 8.0f; }
// 48% of the width, at most 190 pixels: 300 gives 144, while 500 would give 240 and is cut to 190.
float label_column(float available) { return std::min(0.48f * available, 190.0f); }

// Adapter for launcher_enumerate_choices: user must point to the float that collects the widest
// text.
void widen(const char* label, void* user) { qvx_widen_to_text(label, static_cast<float*>(user)); }

}  // namespace

const char* setting_label_tooltip(const char* label) {
  if (!label) return nullptr;
  for (const LabelTooltip& t : kLabelTooltips)
    if (std::strcmp(t.label, label) == 0) return t.tooltip;
  return nullptr;
}

void qvx_setting_label(const char* label, const LauncherTheme* theme, float control_width) {
  label = text_or_empty(label);
  if (settings_grouped_layout) {
    // The start is kept because a long label wraps and moves the cursor down. The control is then
    // placed from x and y, level with the label's first line.
    const float x = ImGui::GetCursorPosX(), y = ImGui::GetCursorPosY();
    const float c = label_column(ImGui::GetContentRegionAvail().x);
    ImGui::AlignTextToFramePadding();
    ImGui::PushTextWrapPos(x + c - gap_small(theme));
    ImGui::TextColored(page_muted(theme), "%s", label);
    ImGui::PopTextWrapPos();
    ImGui::SameLine();
    ImGui::SetCursorPos(ImVec2(x + c, y));
    // Leaves before the hover test, so grouped rows show no label tooltip.
    return;
  }
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(page_muted(theme), "%s", label);
  if (ImGui::IsItemHovered())
    if (const char* tip = setting_label_tooltip(label)) ImGui::SetTooltip("%s", text_or_empty(tip));
  // Puts the cursor right at the label's end. With 400 pixels left and a 150 pixel control it
  // moves on by 250, so the right edges meet; with 160 left the 10 would be too tight and the
  // theme's gap is used.
  ImGui::SameLine(0, 0);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                       std::max(gap(theme), ImGui::GetContentRegionAvail().x - control_width));
}

void qvx_row_label(const char* label, const LauncherTheme* theme, float column_x) {
  const float x = ImGui::GetCursorPosX();
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(page_muted(theme), "%s", text_or_empty(label));
  // A positive column is an offset from the row's start, so rows given the same value line up
  // whatever their label's length. Otherwise the control simply follows the label.
  if (column_x > 0) {
    ImGui::SameLine(0, 0);
    ImGui::SetCursorPosX(x + column_x);
  } else {
    ImGui::SameLine(0, gap(theme));
  }
}

// Fits the content plus its padding, and a combo's arrow square if asked for, into the room beside
// the label, but never below 150 in the ungrouped layout. With 400 available, a label of 100 and a
// gap of 16, the room is 284, so a wanted 300 becomes 284. If the room is under 150, the control
// keeps 150 and runs over.
float settings_control_width(const char* label, const LauncherTheme* theme, bool add_frame_square,
                             float content_width) {
  const float available = ImGui::GetContentRegionAvail().x;
  if (settings_grouped_layout) return std::min(230.0f, available - label_column(available));
  float w = 2 * ImGui::GetStyle().FramePadding.x + content_width + (add_frame_square ? ImGui::GetFrameHeight() : 0);
  w = std::max(w, 150.0f);
  const float room = available - ImGui::CalcTextSize(text_or_empty(label)).x - gap(theme);
  return w <= room ? w : std::max(room, 150.0f);
}

// Measures every choice the advance function reaches, not just the current one, so the button
// keeps its width while the player cycles through them.
float cycling_control_width(const LauncherModel* model, const char* label, const LauncherTheme* theme,
                            LauncherAdvanceFn advance, LauncherLabelFn label_of) {
  float widest = 0;
  launcher_enumerate_choices(model, advance, label_of, widen, &widest);
  return settings_control_width(label, theme, false, widest);
}

float vsync_control_width(const LauncherModel* model, const LauncherTheme* theme) {
  float widest = 0;
  const int offered = model && model->vrr_allowed ? 4 : 3;
  for (int i = 0; i < offered; ++i) qvx_widen_to_text(kVsyncChoices[i].label, &widest);
  return settings_control_width("VSync", theme, true, widest);
}

int32_t draw_choice_combo_row(const char* label, const LauncherTheme* theme, const char* combo_id,
                              const SettingChoice* rows, int row_count, int32_t current, bool* picked) {
  if (picked) *picked = false;
  // Without choices the row still draws its label and an empty combo, so the page keeps its shape,
  // and the value is returned unchanged.
  if (!rows || row_count <= 0) {
    const float w = settings_control_width(label, theme, true, 0);
    qvx_setting_label(label, theme, w);
    ImGui::SetNextItemWidth(w);
    if (ImGui::BeginCombo(combo_id, "")) ImGui::EndCombo();
    return current;
  }
  const char* preview = "";
  float widest = 0;
  for (int i = 0; i < row_count; ++i) {
    // A current value that matches no row leaves the preview empty. It is still returned as it is
    // until the player picks something.
    if (!*preview && rows[i].value == current) preview = text_or_empty(rows[i].label);
    qvx_widen_to_text(rows[i].label, &widest);
  }
  const float w = settings_control_width(label, theme, true, widest);
  qvx_setting_label(label, theme, w);
  ImGui::SetNextItemWidth(w);
  int32_t result = current;
  if (ImGui::BeginCombo(combo_id, preview)) {
    for (int i = 0; i < row_count; ++i)
      if (qvx_combo_item(text_or_empty(rows[i].label), rows[i].value == current)) {
        result = rows[i].value;
        if (picked) *picked = true;
      }
    ImGui::EndCombo();
  }
  return result;
}
