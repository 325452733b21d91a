/* A helper program the host starts and waits on (a desktop file chooser):
 * started without a shell, its output captured, and waited on in short
 * steps so that the program's stop request (a stop signal, its window's
 * close) ends the helper and the wait within moments. The helper ends with
 * the program however the program ends (SIGKILL and a crash included), as
 * it is bound to the thread that starts it: start it from the main thread.
 * Also the one rule for the path a helper answers with. */
#ifndef QUILLON_HOST_HELPER_PROGRAM_H
#define QUILLON_HOST_HELPER_PROGRAM_H

#include <stddef.h>

#include <string>

/* Called about every 20 ms while a helper runs; true asks the wait to end
 * the helper. The host's window installs one that answers its window and
 * sees its stop requests; without one the wait only waits. */
typedef bool (*HelperWaitService)(void);
void set_helper_wait_service(HelperWaitService service);
/* The one installed, or null. */
HelperWaitService helper_wait_service(void);

enum HelperEnd {
  HELPER_NOT_STARTED, /* code: the errno; step: what failed */
  HELPER_EXITED,      /* code: the exit status */
  HELPER_KILLED,      /* code: the signal that ended it */
  HELPER_STOPPED,     /* ended on the program's stop request */
};

struct HelperRun {
  HelperEnd end = HELPER_NOT_STARTED;
  int code = 0;
  const char* step = ""; /* "piped", "started", "waited on" */
  std::string out;       /* the first 4097 bytes of stdout: a 4095-byte path and CR LF */
  bool out_dropped = false;
  std::string err;       /* the first 511 bytes of stderr as one line: each run of
                            white space one space, none at either end */
};

/* An executable file of that name in a PATH directory. */
bool helper_on_path(const char* name);

/* argv[0] is searched on PATH; envp null means the program's own
 * environment. Every descriptor but the two output pipes is closed in the
 * helper. Where HOME lies in another user's tree (a run as root with a
 * user's HOME), the helper gets the running user's home instead, without
 * the XDG base folders (config, cache, data, state) that lie in another
 * user's tree: it makes nothing in someone else's home. */
HelperRun run_helper_program(const char* const* argv, char* const* envp);

/* The path in what a helper printed: 1 with it copied into out when the
 * output is one line (a trailing CR LF or LF ends it); -2 when more
 * follows that line (a name with a line break, or two names: taking either
 * would load what was not chosen); 0 when the line does not fit whole;
 * -1 when it is empty or holds a NUL byte. out is left empty unless 1.
 * dropped: the capture lost bytes beyond its limit. */
int helper_answer_path(const char* captured, size_t size, bool dropped, char* out, size_t out_size);
/* What the user is told in a box of an answer helper_answer_path refused
 * (-2 or 0, for a path of at most limit bytes): a file was chosen, and
 * nothing opens. */
std::string helper_refused_answer_text(int answer, size_t limit);

#endif
