/*
 * Runs both pads of a packed input word through a mod's transform and supplies the stick and
 * trigger readings that go with them. Without a transform the word passes through unchanged.
 */
#include "host/loop/mod_input.h"

#include "host/loop/host_input.h"

extern "C" uint32_t mod_transform_input_word(uint32_t word, const uint8_t* wram, const ModPadAxes axes[2],
                                             SnesModInputTransform transform) {
  if (!transform) return word;
  uint32_t out = word & 0xFF000000u;
  for (int port = 0; port < 2; port++) {
    SnesModInputContext ctx{};
    ctx.port = port;
    ctx.wram = wram;
    ctx.right_stick_x = axes[port].right_x;
    ctx.right_stick_y = axes[port].right_y;
    ctx.left_trigger = axes[port].left_trigger < 0 ? 0 : axes[port].left_trigger;
    ctx.right_trigger = axes[port].right_trigger < 0 ? 0 : axes[port].right_trigger;
    // For word 0x00ABC123, port 0 gets 0x123 and port 1 gets 0xABC. Masking the answer too keeps
    // stray high bits out of the other port's field.
    const uint16_t buttons = (uint16_t)((word >> (12 * port)) & 0x0FFFu);
    out |= (uint32_t)(transform(buttons, &ctx) & 0x0FFFu) << (12 * port);
  }
  return out;
}

extern "C" ModPadAxes player_mod_axes(int player) {
  ModPadAxes a{};
  if (player < 0 || player >= HOST_MAX_PLAYERS) return a;
  const PadSlot& s = g_pad_slots[player];
  a.right_x = s.axes[PAD_AXIS_RX];
  a.right_y = s.axes[PAD_AXIS_RY];
  a.left_trigger = s.axes[PAD_AXIS_LT];
  a.right_trigger = s.axes[PAD_AXIS_RT];
  return a;
}
