/*
 * Crashes a forked child on purpose and checks, from the parent, the text on its stderr and the
 * JSON report it leaves in the test folder. The child first fills the global CPU state, work RAM
 * and call stack with known values, then sets the crash source, installs the handlers and raises
 * SIGSEGV.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/diag/crash_source_exec.h"
#include "tests/host/host_test_util.h"
#include "tests/host/json_check.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/recomp_stack.h"

namespace {

using CrashExec = HostTempDir;

TEST_F(CrashExec, ReportCarriesTheLiveCpuAndShadowStack) {
  // Empties the stdio buffers, or the child would inherit pending output and could print it twice.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(20);  // a hung child fails the test instead of stalling it
    int fd = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    close(fd);
    g_cpu.a = 0xBEEF;
    g_cpu.s = 0x01FF;
    g_cpu.pb = 0x7E;
    g_cpu.p = 0x30;
    g_cpu.flag_m = g_cpu.flag_x = 1;
    // Work RAM begins at 7E0000, so offset 0x18000 is 7F8000; 0x42 appears in the report as 66.
    g_ram[0x18000] = 0x42;
    g_recomp_stack.name[0] = "bank_00_8000_M1X1";
    g_recomp_stack.name[1] = "bank_00_9000_M1X1";
    g_recomp_stack.depth = 2;
    recomp_current_func = "bank_00_9000_M1X1";
    HostCrashSource source;
    host_crash_source_exec(&source);
    host_crash_source_set(&source);
    host_install_crash_handlers();
    raise(SIGSEGV);
    // Reached only if the signal does not end the child; status 0 then fails the check for 139.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // 128 + 11, the shell's form for SIGSEGV, as a normal exit status and not a death by signal.
  EXPECT_EQ(WEXITSTATUS(status), 139);
  std::string err = read(path("stderr.txt"));
  EXPECT_NE(err.find("*** CRASH (signal 11) in recomp func: bank_00_9000_M1X1 ***\n"
                     "  CpuState: A=BEEF X=0000 Y=0000 S=01FF D=0000 DB=00 PB=7E P=30 m=1 x=1 e=0\n"
                     "Recomp call stack (2 deep):\n  [0] bank_00_9000_M1X1\n  [1] bank_00_8000_M1X1\n"),
            std::string::npos)
      << err;
  std::string report = read(path("last_run_report.json"));
  ASSERT_TRUE(JsonCheck::valid(report)) << report;
  EXPECT_NE(report.find("\"A\": 48879"), std::string::npos);
  EXPECT_NE(report.find("\"init_sig_7F8000\": [66,0,0,0]"), std::string::npos);
  EXPECT_NE(report.find("\"top\": 2,\n    \"last_func\": \"bank_00_9000_M1X1\""), std::string::npos);
}

}  // namespace
