// A display number no X server answers at, kept so while the object lives:
// its lock file names this process (a server started on that number, or
// xvfb-run -a looking for a free one, passes it by) and its abstract socket
// is bound without listening (a server choosing its own number with
// -displayfd cannot bind it, and a client's connection is refused).
#pragma once

#include <sys/types.h>

#include <string>

class HeldDisplay {
 public:
  HeldDisplay() = default;
  HeldDisplay(const HeldDisplay&) = delete;
  HeldDisplay& operator=(const HeldDisplay&) = delete;
  ~HeldDisplay() { release(); }

  // The first number from `from` up that no server or holder has; false
  // with the reason.
  bool hold(std::string* error, int from = 10);
  void release();
  // ":N" while held.
  const std::string& display() const { return display_; }

 private:
  int socket_ = -1;
  pid_t owner_ = 0;
  std::string lock_, display_;
};
