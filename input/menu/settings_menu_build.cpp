// The standard items a host turns on by flag bits, built into a menu.
#include <bit>
#include <new>

#include "input/menu/settings_menu.h"

namespace {

// Builds a menu from a host's flag bits. A fixed table is walked in order, each row whose bit is
// set becomes a RuntimeMenuItem, and the host's extra items follow. Table rows hold constants, so
// limits and view mode captions that depend on the config are filled in during the walk. The desc
// given to runtime_menu_create points into local vectors, which are then moved into the new menu
// so that those pointers keep their targets.
const char* const kFullscreenChoices[] = {"Windowed", "Borderless", "Exclusive"};
const char* const kTextureChoices[] = {"Nearest", "Linear"};
const char* const kFmvChoices[] = {"Nearest", "Bilinear", "Sharp", "Bicubic"};

// Tells where an item's maximum comes from: kFixed keeps the number in the table, the others
// replace it with a limit from the config.
enum Limit { kFixed, kWindowScale, kResolutionScale, kStateSlots };
enum Choices { kNoChoices, kFullscreen, kViewMode, kTexture, kFmv };

struct StandardItem {
  // A bit position in item_flags, not a mask; the builder shifts 1 by it.
  int bit;
  const char* id;
  const char* page;
  const char* label;
  const char* help;
  int32_t kind;
  // Rows whose limit is not kFixed carry a max of 0 here, which the builder overwrites before the
  // item is stored.
  int32_t min, max, step;
  Limit limit;
  Choices choices;
  // Text for the menu's confirm_texts list, null for rows that have none.
  const char* confirm;
};

constexpr int32_t T = kRuntimeMenuToggle, R = kRuntimeMenuRange, C = kRuntimeMenuChoice, A = kRuntimeMenuAction;

// In menu order; bit 19 makes two items.
const StandardItem kStandardItems[] = {
    {0, "display.fullscreen", "Display", "Fullscreen", "Choose windowed or fullscreen output.", C, 0, 2, 1, kFixed,
     kFullscreen, nullptr},
    {1, "display.window_scale", "Display", "Window scale", "Resize the window in native-size steps.", R, 1, 0, 1,
     kWindowScale, kNoChoices, nullptr},
    {2, "display.view_mode", "Display", "View mode", "Native, fixed widescreen, or live window aspect.", C, 0, 2, 1,
     kFixed, kViewMode, nullptr},
    {3, "display.widescreen_hud", "Display", "Edge HUD", "Anchor status groups to widescreen edges.", T, 0, 1, 1,
     kFixed, kNoChoices, nullptr},
    {19, "display.menu_dim", "Display", "Game dimming", "How dark the game gets behind a menu.", R, 0, 100, 10,
     kFixed, kNoChoices, nullptr},
    {19, "display.menu_opacity", "Display", "Menu opacity", "How solid the menus' backgrounds are.", R, 0, 100, 10,
     kFixed, kNoChoices, nullptr},
    {4, "graphics.integer_scale", "Graphics", "Integer scaling", "Snap output to whole native-pixel multiples.", T, 0,
     1, 1, kFixed, kNoChoices, nullptr},
    {5, "graphics.linear_filter", "Graphics", "Linear filter", "Smooth the final game image.", T, 0, 1, 1, kFixed,
     kNoChoices, nullptr},
    {6, "graphics.texture_filter", "Graphics", "Texture filtering", "Choose nearest or linear sampling.", C, 0, 1, 1,
     kFixed, kTexture, nullptr},
    {16, "graphics.fmv_filter", "Graphics", "FMV filtering", "Choose how full-motion video is scaled up.", C, 0, 3, 1,
     kFixed, kFmv, nullptr},
    {7, "graphics.resolution_scale", "Graphics", "Resolution scale", "Set the internal rendering resolution.", R, 1, 0,
     1, kResolutionScale, kNoChoices, nullptr},
    {8, "graphics.color_correction", "Graphics", "Color correction", "Use display-aware handheld color correction.",
     T, 0, 1, 1, kFixed, kNoChoices, nullptr},
    {9, "graphics.lcd_ghosting", "Graphics", "LCD ghosting", "Simulate the original LCD response.", T, 0, 1, 1,
     kFixed, kNoChoices, nullptr},
    {10, "audio.enabled", "Audio", "Audio", "Enable or mute game audio output.", T, 0, 1, 1, kFixed, kNoChoices,
     nullptr},
    {11, "audio.volume", "Audio", "Volume", "Set the in-game mixer volume.", R, 0, 100, 5, kFixed, kNoChoices,
     nullptr},
    {12, "system.resume", "System", "Resume game", "Close settings and return to the game.", A, 0, 0, 1, kFixed,
     kNoChoices, nullptr},
    {21, "system.state_slot", "System", "State slot", "The slot Save state and Load state use.", R, 1, 0, 1,
     kStateSlots, kNoChoices, nullptr},
    {13, "system.save_state", "System", "Save state", "Save the current state.", A, 0, 0, 1, kFixed, kNoChoices,
     nullptr},
    {14, "system.load_state", "System", "Load state", "Load the current state slot.", A, 0, 0, 1, kFixed, kNoChoices,
     nullptr},
    {20, "system.pause_in_menu", "System", "Pause in menu", "Hold the game while a menu is open.", T, 0, 1, 1, kFixed,
     kNoChoices, nullptr},
    {15, "system.reset", "System", "Reset game", "Reset the emulated machine.", A, 0, 0, 1, kFixed, kNoChoices,
     nullptr},
    {17, "system.return_to_launcher", "System", "Return to launcher", "Close the game, open the launcher. Press twice.",
     A, 0, 0, 1, kFixed, kNoChoices, "Press again for the launcher"},
    {18, "system.quit", "System", "Quit game", "Close the game. Press twice.", A, 0, 0, 1, kFixed, kNoChoices,
     "Press again to quit"},
};

// Bits 0 to 21, exactly those the table uses. Masking with this keeps a higher bit from being
// counted as an item that no row would supply.
constexpr uint64_t kStandardBits = (1ull << 22) - 1;

// Zero and negative limits both select the fallback: a state_slot_count of 0 gives 10 slots, one
// of 3 gives 3.
int32_t or_default(int32_t value, int32_t fallback) { return value > 0 ? value : fallback; }

}  // namespace

RuntimeMenu* build_runtime_settings_items(const RuntimeMenuConfig* config) {
  if (!config) return nullptr;
  const uint64_t flags = config->item_flags & kStandardBits;
  // Bit 19 is added once more because it yields two rows: with bits 0 and 19 set, popcount gives 2
  // and the total is 3. The extra count is ignored when the extra_items pointer is null.
  const uint64_t count = static_cast<uint64_t>(std::popcount(flags)) + ((flags >> 19) & 1) +
                         (config->extra_items ? config->extra_count : 0);
  if (count == 0) return nullptr;
  try {
    std::vector<RuntimeMenuItem> items;
    std::vector<const char*> captions;
    std::vector<int32_t> values;
    std::vector<const char*> confirms;
    items.reserve(count);
    // captions and values run in parallel, and the native entry is present whatever the options
    // say. With options 4 the lists are Native, Adaptive and 0, 2, so the second choice stands for
    // value 2 and not for its index 1.
    captions.push_back(config->native_caption ? config->native_caption : "Native");
    values.push_back(0);
    if (config->view_mode_options & 2u) {
      captions.push_back(config->fixed_caption ? config->fixed_caption : "16:9 fixed");
      values.push_back(1);
    }
    if (config->view_mode_options & 4u) {
      captions.push_back(config->adaptive_caption ? config->adaptive_caption : "Adaptive");
      values.push_back(2);
    }
    // Bits 17 and 18 belong to the two rows that have a confirm text. With neither set, confirms
    // stays empty; otherwise it gets one entry per item, null included, so that an index into
    // items fits it too.
    const bool confirmations = flags & ((1ull << 17) | (1ull << 18));
    for (const StandardItem& s : kStandardItems) {
      if (!(flags & (1ull << s.bit))) continue;
      RuntimeMenuItem item;
      item.id = s.id;
      item.page = s.page;
      item.label = s.label;
      item.help = s.help;
      item.kind = s.kind;
      item.min = s.min;
      item.max = s.max;
      item.step = s.step;
      if (s.limit == kWindowScale) item.max = or_default(config->window_scale_limit, 8);
      if (s.limit == kResolutionScale) item.max = or_default(config->resolution_scale_limit, 8);
      if (s.limit == kStateSlots) item.max = or_default(config->state_slot_count, 10);
      switch (s.choices) {
        case kFullscreen: item.choices = kFullscreenChoices, item.choice_count = 3; break;
        case kTexture: item.choices = kTextureChoices, item.choice_count = 2; break;
        case kFmv: item.choices = kFmvChoices, item.choice_count = 4; break;
        case kViewMode:
          // These pointers hold only because both vectors are complete before the loop starts; a
          // push_back after this point could move their storage. The values list is needed since a
          // missing option leaves a gap in the numbers.
          item.choices = captions.data();
          item.choice_count = captions.size();
          item.choice_values = values.data();
          break;
        case kNoChoices: break;
      }
      items.push_back(item);
      if (confirmations) confirms.push_back(s.confirm);
    }
    // Extras come after the standard items whatever page they name, and get a null confirm entry
    // to keep the two lists the same length.
    for (uint64_t i = 0; config->extra_items && i < config->extra_count; ++i) {
      items.push_back(config->extra_items[i]);
      if (confirmations) confirms.push_back(nullptr);
    }
    RuntimeMenuDesc desc;
    desc.title = config->title;
    desc.subtitle = config->subtitle;
    desc.items = items.data();
    desc.item_count = items.size();
    desc.user_data = config->user_data;
    desc.cb = config->cb;
    desc.palette = config->palette;
    desc.select_label = config->select_label;
    desc.back_label = config->back_label;
    desc.flags = config->menu_flags;
    // The items must still be in the local vector here, as desc.items was taken from it above.
    RuntimeMenu* menu = runtime_menu_create(&desc);
    // On failure the vectors are still owned locally and are released on return.
    if (!menu) return nullptr;
    // Moving a vector keeps its storage, so the pointers above stay valid.
    menu->owned_items = std::move(items);
    // Captions and values are what the view mode item points to, so they have to live as long as
    // the menu. Moving vectors allocates nothing, so no bad_alloc can strike between creating the
    // menu and returning it.
    menu->view_mode_captions = std::move(captions);
    menu->view_mode_values = std::move(values);
    menu->confirm_texts = std::move(confirms);
    return menu;
  } catch (const std::bad_alloc&) {
    // Reached when a vector cannot grow; the caller sees the same null as for an empty menu.
    return nullptr;
  }
}
