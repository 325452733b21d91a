// A private Xvfb server with a screen of its own: a free display number
// chosen by the server, ended with the object (or with the test process
// when that one aborts).
#pragma once

#include <sys/types.h>

#include <string>

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer() { stop(); }

  // screen as Xvfb reads it ("640x480x24"), the server at that nice value
  // (19: the last to get a busy machine's time), with a second X screen
  // (":N.1") when second names one; false with the reason.
  bool start(const std::string& screen, std::string* error, int niceness = 0, const std::string& second = "");
  void stop();
  // ":N" once started.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  pid_t owner_ = 0;
  std::string display_;
};
