// launcher-driver PROFILE [--base PATH] [--image PATH] [--panel NAME]: one
// launcher run over a fake host profile ("snes", "none", "playstation",
// "n64", "wii"); prints the entry's code and the image to boot.
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/frame/main_frame.h"
#include "launcher/shell/entry.h"
#include "tests/launcher/driver/test_panels.h"
#include "tests/launcher/fakes/fake_hosts.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: launcher-driver PROFILE [--base PATH] [--image PATH] [--panel NAME]\n");
    return 64;
  }
  const std::string profile = argv[1];
  const char* base = nullptr;
  const char* image = nullptr;
  const char* panel = nullptr;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--base") == 0) base = argv[i + 1];
    else if (std::strcmp(argv[i], "--image") == 0) image = argv[i + 1];
    else if (std::strcmp(argv[i], "--panel") == 0) panel = argv[i + 1];
  }
  static FakeHost host;
  LauncherHostConfig* config = nullptr;
  if (profile == "snes") fake_host_snes(host, image ? image : "");
  else if (profile == "playstation") fake_host_playstation(host);
  else if (profile == "n64") fake_host_n64(host);
  else if (profile == "wii") fake_host_wii(host);
  else if (profile != "none") {
    std::fprintf(stderr, "launcher-driver: unknown profile %s\n", profile.c_str());
    return 64;
  }
  if (profile != "none") config = &host.config;
  if (panel) {
    LauncherTestPanel p = find_test_panel(panel);
    if (!p) {
      std::fprintf(stderr, "launcher-driver: unknown panel %s\n", panel);
      return 64;
    }
    launcher_set_test_panel(p);
  }
  LauncherSettings settings{};
  char out[1024] = "";
  const int code = run_launcher_standalone("Launcher", &settings, config, base, image, out, sizeof out);
  std::printf("code=%d path=%s\n", code, out);
  return 0;
}
