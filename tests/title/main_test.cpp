// The program's entry returns exactly what the host entry returned.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/loop/entry_test_util.h"

namespace {

class TitleMain : public HostTempDir {};

TEST_F(TitleMain, ReturnsTheHostResult) {
  for (int status : {0, 1, 2, 3, 4}) {
    const ChildResult r = run_child(TITLE_MAIN_PROBE, {std::to_string(status), "--probe-tail"}, dir_);
    EXPECT_EQ(r.status, status) << r.err;
  }
}

}  // namespace
