// Trusted plugins and the per-field hooks: the five registries, activation,
// the frame tick, the APU-port write filter and the input transforms, and
// the cartridge RAM request that activation clears. The walks call plain
// function pointers: no allocation and no look-up by id per field.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "mods/mod_runtime.h"
#include "runtime/console/console_services.h"
#include "mods/runtime_state.h"

namespace mods {

namespace {

struct ActivationEntry {
  SnesModCallback activate = nullptr;
  bool presentation = false;
};

// The lists keep registration order, which is also call order. Activation empties frame, apu_write
// and input, while activation and reset last for the whole run.
struct Registries {
  std::map<std::string, ActivationEntry> activation;
  std::vector<SnesModCallback> frame, reset;
  std::vector<SnesModApuWriteFilter> apu_write;
  std::vector<SnesModInputTransform> input;
};

Registries& registries() {
  static Registries r;
  return r;
}

uint32_t g_cart_ram_request = 0;

template <typename T>
int32_t add_once(const char* name, std::vector<T>& list, T fn) {
  return guarded(name, 0, [&] {
    if (!fn) return 0;
    // A function that is already listed is not added again but still reports 1, so registering
    // twice does not make it run twice per frame.
    if (std::find(list.begin(), list.end(), fn) == list.end()) list.push_back(fn);
    return 1;
  });
}

void activate_plugins() {
  ModRuntimeState& state = mod_runtime_state();
  if (!state.initialized) return;
  // The order matters. The lists and the RAM request are emptied first, so callbacks of a plugin
  // that is no longer in the plan stop running. Reset callbacks run next, and activation last, so
  // that a reset cannot undo what an activation has just set up or registered.
  Registries& r = registries();
  r.frame.clear();
  r.apu_write.clear();
  r.input.clear();
  g_cart_ram_request = 0;
  for (SnesModCallback reset : r.reset)
    if (reset) reset();
  for (const PluginActivation& p : state.activation_plan.plugins)
    if (p.activate) p.activate();
}

}  // namespace

bool plugin_is_presentation(std::string_view plugin_id) {
  const auto& a = registries().activation;
  const auto it = a.find(std::string(plugin_id));
  return it != a.end() && it->second.activate && it->second.presentation;
}

SnesModCallback plugin_activation(std::string_view plugin_id) {
  const auto& a = registries().activation;
  const auto it = a.find(std::string(plugin_id));
  return it == a.end() ? nullptr : it->second.activate;
}

}  // namespace mods

using namespace mods;

namespace {

int32_t register_activation(const char* id, SnesModCallback activate, bool presentation) {
  // These checks come before a[id], which would otherwise create an entry for a refused id.
  if (!id || !activate || !is_valid_mod_id(id)) return 0;
  auto& a = registries().activation;
  const auto it = a.find(id);
  if (it != a.end() && it->second.activate != activate) return 0;  // the first function keeps the id
  ActivationEntry& e = a[id];
  e.activate = activate;
  // The presentation mark is only ever added: registering the same function again as a plain
  // activation plugin succeeds and leaves the mark in place.
  if (presentation) e.presentation = true;
  return 1;
}

}  // namespace

extern "C" int32_t snes_mod_register_activation_plugin(const char* plugin_id, SnesModCallback activate) {
  return guarded("snes_mod_register_activation_plugin", 0,
                 [&] { return register_activation(plugin_id, activate, false); });
}

extern "C" int32_t snes_mod_register_presentation_plugin(const char* plugin_id, SnesModCallback activate) {
  return guarded("snes_mod_register_presentation_plugin", 0,
                 [&] { return register_activation(plugin_id, activate, true); });
}

extern "C" int32_t snes_mod_register_frame_callback(SnesModCallback callback) {
  return add_once("snes_mod_register_frame_callback", registries().frame, callback);
}

extern "C" int32_t snes_mod_register_reset_callback(SnesModCallback callback) {
  return add_once("snes_mod_register_reset_callback", registries().reset, callback);
}

extern "C" int32_t snes_mod_register_apu_write_callback(SnesModApuWriteFilter filter) {
  return add_once("snes_mod_register_apu_write_callback", registries().apu_write, filter);
}

extern "C" int32_t snes_mod_register_input_transform(SnesModInputTransform transform) {
  return add_once("snes_mod_register_input_transform", registries().input, transform);
}

extern "C" void snes_mod_runtime_activate_plugins_c(void) {
  guarded_void("snes_mod_runtime_activate_plugins_c", activate_plugins);
}

extern "C" void snes_mod_runtime_frame_tick_c(void) {
  // An exception ends the walk for this frame, so later callbacks miss it. The list is unchanged
  // and the next tick calls them all again.
  const std::vector<SnesModCallback>& frame = registries().frame;
  try {
    for (SnesModCallback f : frame)
      if (f) f();
  } catch (const std::exception& e) {
    report_mod_failure("snes_mod_runtime_frame_tick_c", e.what());
  } catch (...) {
    report_mod_failure("snes_mod_runtime_frame_tick_c", "unknown exception");
  }
}

extern "C" int32_t snes_mod_runtime_filter_apu_write_c(uint16_t address, uint8_t value) {
  const std::vector<SnesModApuWriteFilter>& filters = registries().apu_write;
  try {
    // The first filter that returns nonzero decides, and later filters do not see the write. An
    // exception ends in 0, as if no filter had claimed it.
    for (SnesModApuWriteFilter f : filters)
      if (f && f(address, value)) return 1;
  } catch (const std::exception& e) {
    report_mod_failure("snes_mod_runtime_filter_apu_write_c", e.what());
  } catch (...) {
    report_mod_failure("snes_mod_runtime_filter_apu_write_c", "unknown exception");
  }
  return 0;
}

extern "C" uint16_t snes_mod_runtime_transform_input_c(uint16_t buttons, const SnesModInputContext* context) {
  const std::vector<SnesModInputTransform>& transforms = registries().input;
  uint16_t value = buttons;
  try {
    // Each transform gets the previous one's result, cut to 12 bits: a returned 0xF003 is passed
    // on as 0x0003. With no transform the caller's value comes back unmasked, and after an
    // exception the last finished result is kept.
    for (SnesModInputTransform t : transforms)
      if (t) value = t(value, context) & 0x0FFF;
  } catch (const std::exception& e) {
    report_mod_failure("snes_mod_runtime_transform_input_c", e.what());
  } catch (...) {
    report_mod_failure("snes_mod_runtime_transform_input_c", "unknown exception");
  }
  return value;
}

extern "C" int32_t snes_mod_request_cart_ram(uint32_t bytes) {
  // A power of two shares no bit with the number below it: 8192 & 8191 is 0, while 12288 & 12287
  // is 8192, so 12288 is refused.
  const bool power_of_two = bytes && (bytes & (bytes - 1)) == 0;
  if (bytes < 1024 || bytes > 131072 || !power_of_two) return 0;
  // The first size stands until the next activation; asking for the same size again succeeds,
  // another size gets 0.
  if (g_cart_ram_request != 0 && g_cart_ram_request != bytes) return 0;
  g_cart_ram_request = bytes;
  return 1;
}

extern "C" uint32_t snes_mod_requested_cart_ram(void) { return g_cart_ram_request; }
