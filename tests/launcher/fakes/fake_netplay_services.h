// The launcher operations the netplay actions call from other libraries,
// as test definitions: the netplay accessors read FakeNetplay's scripted
// round trip, the lobby player limit is scripted, the mod status line
// follows the provider's last error, and the script runs when told.
#pragma once

#include <cstdint>
#include <vector>

struct FakeLauncherServices {
  bool script_active = false;
  int32_t lobby_limit = 6;
  std::vector<int> limit_asks;  // the LAN flag of every limit asked
  bool mod_error_empty = false;  // the mod status line is left empty
};
FakeLauncherServices& fake_launcher_services();
