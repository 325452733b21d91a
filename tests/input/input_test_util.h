// Input tests run in a fresh working folder (the host tests' fixture), with
// the process-wide stores and the remembered paths reset.
#pragma once

#include "input/host_keybinds.h"
#include "input/model.h"
#include "tests/host/host_test_util.h"

class InputTempDir : public HostTempDir {
 public:
  void SetUp() override {
    HostTempDir::SetUp();
    host_keybinds_reset_for_test();
    input_model_reset_for_test();
  }
  void TearDown() override {
    host_keybinds_reset_for_test();
    input_model_reset_for_test();
    HostTempDir::TearDown();
  }
};
