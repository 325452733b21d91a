// Initialisation's choice of the built-in console profile by the host's
// platform name; the order matters where one name contains another.
#include "launcher/model/model_init_steps.h"

namespace {

// Ties a platform name to the profile id handed to launcher_system_profile. Several names may
// share an id: NINTENDO and FAMICOM both give nes.
struct NameRule {
  const char* name;
  const char* id;
};

// Scanned from the top; the first match ends the search.
const NameRule kRules[] = {
    {"saturn", "saturn"},
    {"sega saturn", "saturn"},
    {"PHILIPS CD-I", "cdi"},
    {"PLAYSTATION VITA", "psvita"},
    {"PSP", "psp"},
    {"PLAYSTATION 2", "ps2"},
    {"DREAMCAST BIOS", "dreamcast-bios"},
    {"PLAYSTATION", "psx"},
    {"SUPER NINTENDO", "snes"},
    {"NINTENDO 64", "n64"},
    {"SEGA VEZIREZ", "vezirez"},
    {"VEZIREZ", "vezirez"},
    {"SEGA 32X", "vezirez"},
    {"GAME BOY ADVANCE", "gba"},
    {"NINTENDO ENTERTAINMENT SYSTEM", "nes"},
    {"NINTENDO", "nes"},
    {"FAMICOM", "nes"},
    {"FAMICOM DISK SYSTEM", "nes"},
    {"GAME BOY COLOR", "gbc"},
    {"GAME BOY", "gb"},
    {"NINTENDO DS", "nds"},
    {"NINTENDO GAMECUBE", "gamecube"},
    {"NINTENDO WII", "wii"},
    {"NINTENDO 3DS", "3ds"},
    {"3DO", "3do"},
    {"MASTER SYSTEM", "smsgg"},
    {"GAME GEAR", "smsgg"},
    {"SEGA DREAMCAST", "dreamcast"},
    {"VIRTUAL BOY", "vb"},
};

}  // namespace

// Tries the platform name first and the host's other flags second, so a null or empty name, or one
// that no rule matches, still leads to a profile request.
const SystemDescriptor* init_select_profile(const LauncherHostConfig* h) {
  if (!h) return launcher_system_profile("snes");
  if (h->platform_name && h->platform_name[0])
    for (const NameRule& r : kRules)
      if (launcher_iequal(h->platform_name, r.name)) return launcher_system_profile(r.id);
  // Any one of these four is enough for psx, whatever resolution_controls_offered says.
  if (h->pad_type_offered || h->window_size_offered || h->renderer_row_offered || h->bios_required)
    return launcher_system_profile("psx");
  // With none of the four set, resolution controls give psx and their absence gives snes.
  return launcher_system_profile(h->resolution_controls_offered ? "psx" : "snes");
}
