// Every widget of the kit for one frame in each of the 16 palettes: no
// ImGui assertion, and the ID stack as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "launcher/shell/theme.h"
#include "launcher/ui/backdrop.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/tabs.h"
#include "launcher/ui/text_helpers.h"
#include "launcher/ui/widgets.h"
#include "tests/launcher/ui/kit_fixture.h"

namespace {

// One id per palette of the system table.
const char* const kPaletteIds[16] = {nullptr, "gamecube", "saturn", "dreamcast", "vb",  "psp", "ps2", "psx",
                                     "n64",   "nes",      "gba",    "gbc",       "gb",  "nds", "gen", "cdi"};

// Must run inside an open window of a started frame, which KitFrame supplies. The locals handed
// over by address are static, so values a widget writes through them last into the next frame and
// the next palette.
void draw_everything(const LauncherTheme& t, LauncherModel* m) {
  static int32_t audio = 72;
  static char address[64] = "192.168.1.5:7778";
  // Neither link is opened: the test sends no mouse event, so the second one is only drawn.
  static const LauncherAuthorLink links[2] = {{"Ada", "https://ada.example/"}, {"Bo", "javascript:alert(1)"}};
  qvx_draw_backdrop(ImVec2(0, 0), ImGui::GetIO().DisplaySize);
  qvx_choice_card(&t, "card", "Online", "Play over the internet.", true, 300);
  qvx_status_dot(true, qvx_color_u32(t.good), qvx_color_u32(t.text_muted));
  qvx_status_dot(false, qvx_color_u32(t.good), qvx_color_u32(t.text_muted));
  ImGui::NewLine();
  qvx_draw_glow(ImGui::GetWindowDrawList(), t.accent, 6, ImVec2(10, 10), ImVec2(60, 40), t.corner_radius, 1);
  qvx_action_button("##play", "PLAY", true, true, ImVec2(200, 56));
  qvx_action_button("##play_off", "PLAY", false, false, ImVec2(200, 56));
  qvx_draw_check_mark(true, &t, nullptr);
  ImGui::SameLine();
  qvx_draw_check_mark(false, &t, &t.accent);
  qvx_show_toast("Saved.");
  // The toast is placed from the last item ImGui recorded, so moving this call changes the
  // rectangle it gets.
  qvx_draw_toast(&t, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), 10, 400);
  qvx_draw_cover(UiTexture{0, 0, 0}, 120, 200);
  qvx_draw_cover(UiTexture{3, 64, 96}, 120, 200);
  qvx_draw_card_blocks(&t, 0x1234);
  TabStripStyle style;
  qvx_tab_strip_style(&t, &style);
  static const char* const labels[4] = {"Player 1", "Player 2", "Player 3", "Player 4"};
  static const uint8_t on[4] = {1, 0, 1, 0};
  static const int32_t kinds[4] = {0, 1, 2, 2};
  draw_segmented_tabs("players", 4, 1, labels, on, style, 500, 4, 1, kinds, nullptr);
  draw_segmented_tabs("narrow", 4, 0, labels, nullptr, style, 120, 4, 0, nullptr, nullptr);
  draw_pad_icon(ImGui::GetWindowDrawList(), style.indicator_on, ImVec2(40, 40));
  qvx_spaced_heading("SETTINGS");
  qvx_section_heading(nullptr);
  // EndChild stands outside the if because ImGui wants it after every BeginChild, even one that
  // returned false.
  if (qvx_begin_panel("panel", false, true, 300)) ImGui::TextUnformatted("inside");
  ImGui::EndChild();
  qvx_image_fit(UiTexture{3, 64, 32}, 100, 100);
  qvx_image_fit_centered(UiTexture{0, 64, 32}, 100, 100, 400);
  // Tables differ from children: EndTable may be called only when BeginTable returned true.
  if (ImGui::BeginTable("details", 3)) {
    qvx_detail_row("Size", "512 KiB", &t, true, true, nullptr);
    qvx_detail_row(nullptr, nullptr, &t, true, false, &t.warn);
    ImGui::EndTable();
  }
  float widest = 0;
  qvx_widen_to_text("measure me", &widest);
  char card[64];
  memory_card_label(m, 0, card, sizeof card);
  qvx_readonly_field("##address", address, sizeof address, &t);
  if (qvx_begin_plain_child("##plain", ImVec2(100, 40), 0, 0)) {
    qvx_center_next_y(40, 10);
    ImGui::TextUnformatted("centred");
  }
  ImGui::EndChild();
  qvx_label_column("Port", qvx_color_vec4(t.text_muted), 120, 8);
  ImGui::NewLine();
  qvx_audio_buffer_slider("audio", &audio);
  draw_mod_authors("Ada and Bo", links, 2, &t);
  ImGui::TextUnformatted(qvx_ellipsize_right("A long card name to shorten", 80).c_str());
  char left[64];
  // The é is two bytes in UTF-8, so shortening meets a multi-byte character.
  qvx_ellipsize_left("/a/long/path/Pok\xC3\xA9mon/Game.sfc", left, sizeof left, 90);
}

TEST(LauncherKitSmoke, EveryWidgetInEveryPalette) {
  // No constructor runs, so the model is all zero bytes; one block serves all 16 x 4 x 2 = 128
  // drawings.
  LauncherModel* m = static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)));
  for (const char* id : kPaletteIds) {
    for (int style : {0, 1, 2, 3}) {
      LauncherTheme t = system_palette_base(id);
      t.backdrop_style = style;
      // The fake keeps the pointer, not a copy, so the theme must outlive both frames.
      kit_test_set_theme(&t);
      KitFrame f;
      f.frame([&] { draw_everything(t, m); });
      // The second frame meets what the first left behind, such as the toast and ImGui's stored
      // window and table state.
      f.frame([&] { draw_everything(t, m); });
      // The depths are those of the latest frame only, while the error log below covers both.
      EXPECT_TRUE(f.id_stack_balanced()) << (id ? id : "default") << " style " << style;
      EXPECT_TRUE(f.no_recovered_errors()) << GImGui->DebugLogBuf.c_str();
      EXPECT_GT(f.list()->VtxBuffer.Size, 0);
    }
  }
  // The last theme went out of scope with the loop, so the kept pointer is cleared.
  kit_test_set_theme(nullptr);
  std::free(m);
}

}  // namespace
