// The "[ws_ylog]" decision log: a process of its own, since its line count
// is kept for the whole run.
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/title/widescreen/ws_test_util.h"

namespace {

int count_lines(const std::string& text) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) n += line.rfind("[ws_ylog] ", 0) == 0;
  return n;
}

struct WsYlog : ws_test::WsFixture {
  std::string run(int updates, bool move) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < updates; i++) serve(0, 256, move && (i & 1) ? 8 : 0);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(WsYlog, FirstSixteenAlwaysThenOnlyCuesUpTo200Lines) {
  ws_set_row_locked(0, 1);
  setenv("QUILLON_WS_YLOG", "0", 1);
  EXPECT_EQ(count_lines(run(5, true)), 0);
  setenv("QUILLON_WS_YLOG", "1", 1);
  const std::string first = run(20, false);  // every cue 0
  EXPECT_EQ(count_lines(first), 16);
  EXPECT_EQ(first.substr(0, first.find('\n') + 1),
            "[ws_ylog] est=0 mass=0 reveal=0 deck_d=0 world_dty=0 apply=0 ldeck=-1 best=-1 id=-1 "
            "wy=0 sy=0 wrap=0\n");
  // The view moves a row down and back up each frame: world_dty is not 0.
  const std::string moving = run(10, true);
  EXPECT_EQ(count_lines(moving), 9);  // the first of them starts where the last ended
  EXPECT_NE(moving.find("world_dty=1 "), std::string::npos);
  EXPECT_NE(moving.find("world_dty=-1 "), std::string::npos);
  EXPECT_NE(moving.find("wy=8 sy=8"), std::string::npos);
  EXPECT_EQ(count_lines(run(400, true)), 200 - 16 - 9);
  EXPECT_EQ(count_lines(run(5, true)), 0);
  unsetenv("QUILLON_WS_YLOG");
}

}  // namespace
