// Root reads a file whatever its mode (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH):
// a test of a file that cannot be read lays those powers down, for its own
// thread while a guard lives or for the programs a child starts.
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace read_override {

constexpr unsigned kMask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// While it lives, this thread's reads obey file modes; held() says whether
// they do (false: the powers could not be laid down).
class Guard {
 public:
  Guard() {
    if (geteuid() != 0) {
      held_ = true;
      return;
    }
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(SYS_capget, &head, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~kMask;
    dropped_ = syscall(SYS_capset, &head, lowered) == 0;
    held_ = dropped_;
  }
  ~Guard() {
    if (!dropped_) return;
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    syscall(SYS_capset, &head, saved_);
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  bool held() const { return held_; }

 private:
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false, held_ = false;
};

// In a child before exec: the programs it starts obey file modes; false
// when root's powers could not be taken from them.
inline bool drop_for_programs() {
  if (geteuid() != 0) return true;
  return prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
         prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

}  // namespace read_override
