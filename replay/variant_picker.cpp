/*
 * Runs a small menu one field at a time and decides which pad buttons the game sees. The filter
 * call rebuilds the active variant's group, checks whether the strip shows, turns fresh presses
 * into cursor, profile or confirm changes, and returns the pad with the used buttons cleared. A
 * confirmed choice waits in the shared state until it is taken. Drawing uses that same state, so
 * filter the field's input before drawing it.
 */
#include "replay/variant_picker.h"

#include <cstdio>
#include <cstring>

#include "host/base/overlay.h"

namespace {

constexpr uint32_t kB = 0x001, kY = 0x002, kStart = 0x008, kUp = 0x010, kDown = 0x020, kLeft = 0x040,
                   kRight = 0x080, kA = 0x100, kX = 0x200;
constexpr uint32_t kGameMask = 0x3FB;  // all but Select, L and R

struct Picker {
  GameVariant* list[VARIANT_REGISTRY_SIZE];
  uint32_t count = 0;
  uint32_t cursor = 0;
  int32_t profile = 1;
  bool visible = false;
  bool pending = false;
  GameVariant* chosen = nullptr;
  int32_t chosen_profile = 1;
  // Buttons whose press the picker used; they stay hidden from the game until released.
  uint32_t held = 0;
  uint32_t previous = 0;
  uint32_t fields = 0;
};

Picker p;

// Returns -1 when no variant is active, a value the cursor never equals.
int32_t active_index() {
  const GameVariant* a = variant_active();
  for (uint32_t i = 0; i < p.count; i++)
    if (p.list[i] == a) return (int32_t)i;
  return -1;
}

void upper(char* s) {
  for (; *s; s++)
    if (*s >= 'a' && *s <= 'z') *s = (char)(*s - 'a' + 'A');
}

}  // namespace

extern "C" {

// Refills the list from the registry on every call, because removing packages moves records and
// would leave old pointers naming other variants. With no active variant the list stays empty and
// the strip cannot show.
void variant_picker_build(void) {
  p.count = 0;
  const GameVariant* a = variant_active();
  if (!a) return;
  for (uint32_t i = 0; i < variant_count() && p.count < VARIANT_REGISTRY_SIZE; i++) {
    GameVariant* v = variant_at(i);
    if (std::strcmp(v->selector_group, a->selector_group) != 0) continue;
    // Insert after every entry of a lower or equal order: sorted, stable.
    uint32_t at = p.count;
    // Orders 2, 1, 2 arriving in turn end as 1, 2, 2, with the first 2 still ahead of the second.
    while (at > 0 && p.list[at - 1]->selector_order > v->selector_order) {
      p.list[at] = p.list[at - 1];
      at--;
    }
    p.list[at] = v;
    p.count++;
  }
}

// Puts cursor and profile on what is running and drops a choice not yet taken. The previous pad
// word is kept, so a button still down is not read as a new press.
void variant_picker_reset(void) {
  variant_picker_build();
  const int32_t a = active_index();
  p.cursor = a < 0 ? 0 : (uint32_t)a;
  p.profile = variant_profile();
  p.pending = false;
  p.chosen = nullptr;
  p.held = 0;
}

int32_t variant_picker_visible(void) { return p.visible ? 1 : 0; }
uint32_t variant_picker_cursor(void) { return p.cursor; }
int32_t variant_picker_profile(void) { return p.profile; }

uint32_t variant_picker_filter_input(uint32_t pad, const uint8_t* wram) {
  p.fields++;
  variant_picker_build();
  const uint32_t cur = pad & 0xFFF;
  const uint32_t pressed = cur & ~p.previous;
  // Updated even while the strip is hidden, so a button already down when it appears does not
  // count as pressed.
  p.previous = cur;
  p.held &= cur;
  const GameVariant* active = variant_active();
  const int32_t a = active_index();
  const bool shows = p.count > 1 && active && active->has_selector_wram && wram &&
                     active->selector_address <= 0x1FFFF && wram[active->selector_address] == active->selector_value;
  if (!shows) {
    p.visible = false;
    if (a >= 0) p.cursor = (uint32_t)a;
    return pad & ~p.held;
  }
  p.visible = true;
  if (p.cursor >= p.count) p.cursor = 0;
  const uint32_t c = p.cursor;
  if (pressed & (kLeft | kRight)) {
    // Wraps both ways: with 3 entries, Left from 0 gives (0 + 3 - 1) % 3 = 2 and Right from 2
    // gives 0. Left wins when both are pressed.
    p.cursor = pressed & kLeft ? (c + p.count - 1) % p.count : (c + 1) % p.count;
    p.profile = (int32_t)p.cursor == a ? variant_profile() : 1;
    p.held |= pressed & kLeft ? kLeft : kRight;
  } else if ((int32_t)c == a) {
    // On the running variant the game keeps its buttons, apart from those still held from picker
    // use.
    return pad & ~p.held;
  } else if (pressed & kUp) {
    p.profile = p.profile <= 1 ? 3 : p.profile - 1;
    p.held |= kUp;
    return pad & ~(p.held | kGameMask);
  } else if (pressed & kDown) {
    p.profile = p.profile >= 3 ? 1 : p.profile + 1;
    p.held |= kDown;
    return pad & ~(p.held | kGameMask);
  } else if (pressed & (kStart | kA)) {
    if (p.list[c]->available) {
      p.pending = true;
      p.chosen = p.list[c];
      p.chosen_profile = p.profile;
    }
    p.held |= pressed & (kStart | kA);
    return pad & ~(p.held | kGameMask);
  } else if (!(pressed & (kB | kY | kX))) {
    return pad & ~(p.held | kGameMask);
  } else {
    if (a >= 0) p.cursor = (uint32_t)a;
    p.profile = variant_profile();
    p.held |= pressed & (kB | kY | kX);
  }
  // The cursor may just have moved, so it is compared afresh: the game loses its buttons on the
  // very field the cursor leaves the running entry.
  return pad & ~(p.held | ((int32_t)p.cursor != a ? kGameMask : 0));
}

int32_t variant_picker_take_selection(GameVariant** out_variant, int32_t* out_profile) {
  if (!p.pending) return 0;
  p.pending = false;
  if (out_variant) *out_variant = p.chosen;
  if (out_profile) *out_profile = p.chosen_profile;
  return 1;
}

void variant_picker_draw(uint32_t* pixels, int32_t pitch_bytes, int32_t width, int32_t height) {
  if (!p.visible || !pixels || width <= 0 || height <= 0 || p.cursor >= p.count) return;
  const int32_t s = width >= 512 ? 2 : 1;
  const int32_t stride = pitch_bytes / 4;
  const GameVariant* v = p.list[p.cursor];
  const bool on_active = v == variant_active();
  char name[96];
  std::snprintf(name, sizeof name, "%s", v->display_name);
  upper(name);
  char line[192];
  if (on_active)
    std::snprintf(line, sizeof line, "PLAYING  PROFILE %d", variant_profile());
  else if (v->available)
    std::snprintf(line, sizeof line, "PROFILE %d/%d  A: PLAY  B: BACK", p.profile, 3);
  else
    std::snprintf(line, sizeof line, "%s", v->status);
  upper(line);
  overlay_fill_rect(pixels, stride, height, 0, 4 * s, width, 26 * s, 0xC0101018u);
  const int32_t name_len = (int32_t)std::strlen(name);
  // Characters are 8 pixels wide before scaling: at width 256 a 10-letter name starts at (256 -
  // 80) / 2 = 88.
  const int32_t name_x = (width - name_len * 8 * s) / 2;
  overlay_draw_text(pixels, stride, height, name_x, 7 * s, name, on_active ? 0xFF6BE06Bu : 0xFFF0F0F0u, s);
  // On the running variant the arrows blink, 16 fields off and 16 on; on other entries they stay
  // lit.
  if (p.count > 1 && (!on_active || (p.fields & 0x10))) {
    overlay_draw_text(pixels, stride, height, name_x - 16 * s, 7 * s, "<", 0xFFFFD24Du, s);
    overlay_draw_text(pixels, stride, height, name_x + name_len * 8 * s + 8 * s, 7 * s, ">", 0xFFFFD24Du, s);
  }
  int32_t line_x = (width - (int32_t)std::strlen(line) * 8 * s) / 2;
  // A long status would start left of the picture: 40 characters at width 256 give -32, so its
  // beginning is kept in view.
  if (line_x < 0) line_x = 0;
  const uint32_t line_colour = on_active ? 0xFF8A8A96u : v->available ? 0xFFF0F0F0u : 0xFFFF8A6Bu;
  overlay_draw_text(pixels, stride, height, line_x, 17 * s, line, line_colour, s);
  const int32_t dots_x = (width - (int32_t)p.count * 6 * s) / 2;
  for (uint32_t i = 0; i < p.count; i++)
    overlay_fill_rect(pixels, stride, height, dots_x + (int32_t)i * 6 * s, 27 * s, 4 * s, 2 * s,
                      i == p.cursor ? 0xFFFFD24Du : 0xFF8A8A96u);
}

}  // extern "C"
