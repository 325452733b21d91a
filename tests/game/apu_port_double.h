// A stand-in for the sound driver and the multiplier on the bridge test
// machine's scripted registers: every write to the APU ports $2140-$2143 is
// recorded with the master clock, port 0 echoes the last value written to it
// once it has been polled a set number of times, and ports 1-3 read what the
// test scripts. A write to $4203 leaves $4202 x $4203 in $4216-$4217, as the
// console's multiplier does (its delay is not modelled).
#pragma once

#include <cstdint>
#include <vector>

namespace harness {

struct PortWrite {
  uint8_t port;  // 0-3
  uint8_t value;
  uint64_t master;
};

struct ApuPortDouble {
  // What ports 0-3 read before port 0 echoes anything ($AA, $BB: the boot
  // ROM waiting).
  uint8_t reads[4] = {0, 0, 0, 0};
  // Port-0 reads that still give the old value after a write to port 0.
  int echo_delay = 0;
  std::vector<PortWrite> writes;

  // Installs the double on the machine (tm_reset and the harness's teardown
  // remove it): call it from a scenario's set-up.
  void install();
  // The values written to one port, in order.
  std::vector<uint8_t> values(uint8_t port) const;
  // The writes from the nth (from 0) write of `value` to `port` on (empty if
  // there is none).
  std::vector<PortWrite> from(uint8_t port, uint8_t value, int nth = 0) const;

 private:
  bool pending_ = false;
  uint8_t echo_ = 0;
  int polls_ = 0;
};

}  // namespace harness
