// The launcher's start over host-test's title without a window: the bridge
// builds the records (the title expecting the test image's digests), the
// model is initialised with the image, and the settings are taken as the
// entry takes them (which remembers a verified image in rom.cfg).
// Usage: launcher_init_tool <config.ini> <image>
#include <stdio.h>

#include "host/base/game_descriptor.h"
#include "host/config/host_config.h"
#include "host/loop/host_test_setup.h"
#include "host/launcher/bridge.h"
#include "launcher/model/identity.h"
#include "launcher/model/media_files.h"
#include "launcher/model/model_init.h"
#include "tiny_lorom_digests.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <config.ini> <image>\n", argv[0]);
    return 2;
  }
  static GameDescriptor descriptor = host_test_setup();
  descriptor.expected_sha256 = TEST_IMAGE_SHA256;
  descriptor.expected_crc32 = TEST_IMAGE_CRC32;
  host_descriptor_install(&descriptor);
  config_load(argv[1]);
  // No local generation in this run: the tool stands beside no project tree.
  LauncherBridgeOps ops = *launcher_bridge_ops();
  ops.install_codegen_hooks = [](LauncherHostConfig*, const char*) {};
  launcher_bridge_ops_set(&ops);

  LauncherSettings settings{};
  LauncherHostConfig config{};
  launcher_build_host_config(&settings, &config, argv[1], 0);
  LauncherModel* model = launcher_model_new();
  if (!model) return 1;
  launcher_model_init(model, &settings, &config, argv[2]);
  char status[64];
  launcher_format_media_status(model, status, sizeof status);
  fprintf(stderr, "init: verdict=%d status=%s\n", model->game_image_verdict, status);
  fprintf(stderr, "init: message=%s\n", model->verdict_message);
  LauncherSettings taken{};
  launcher_take_settings(model, &taken);
  launcher_model_free(model);
  return 0;
}
