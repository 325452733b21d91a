#include "host/base/terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

int g_out_fd = -1;
int g_err_fd = -1;
FILE* g_out = nullptr;
// The echo: while open, stderr is a stream that writes to the stream it
// replaced and to the terminal.
int g_depth = 0;
FILE* g_replaced = nullptr;

void write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += w;
    n -= (size_t)w;
  }
}

ssize_t tee_write(void*, const char* data, size_t n) {
  if (g_replaced) {
    std::fwrite(data, 1, n, g_replaced);
    // Flushed at once: a fatal exit inside the echo must not lose the log's
    // copy when exit flushes the streams in another order.
    std::fflush(g_replaced);
  }
  if (g_err_fd >= 0) write_all(g_err_fd, data, n);
  return (ssize_t)n;
}

int keep(int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 3); }

}  // namespace

extern "C" {

void terminal_keep(int out_fd, int err_fd) {
  terminal_forget();
  g_out_fd = keep(out_fd);
  g_err_fd = keep(err_fd);
}

void terminal_forget(void) {
  while (g_depth > 0) terminal_echo_end();
  if (g_out) std::fclose(g_out);  // closes g_out_fd
  else if (g_out_fd >= 0) close(g_out_fd);
  if (g_err_fd >= 0) close(g_err_fd);
  g_out = nullptr;
  g_out_fd = g_err_fd = -1;
}

FILE* terminal_stdout(void) {
  if (g_out_fd < 0) return stdout;
  if (!g_out) g_out = fdopen(g_out_fd, "w");
  return g_out ? g_out : stdout;
}

bool terminal_echo_available(void) { return g_err_fd >= 0; }

bool terminal_take_back(bool out, bool err) {
  bool taken = false;
  if (out && g_out_fd >= 0) taken = dup2(g_out_fd, 1) == 1;
  if (err && g_err_fd >= 0 && dup2(g_err_fd, 2) == 2) {
    taken = true;
    // stderr is the terminal itself now: an echo would write twice.
    close(g_err_fd);
    g_err_fd = -1;
  }
  return taken;
}

void terminal_echo_begin(void) {
  if (g_err_fd < 0) return;
  if (g_depth++ > 0) return;
  std::fflush(stderr);
  cookie_io_functions_t io = {nullptr, tee_write, nullptr, nullptr};
  FILE* tee = fopencookie(nullptr, "w", io);
  if (!tee) return;  // nothing is echoed; end still pairs
  setvbuf(tee, nullptr, _IONBF, 0);
  g_replaced = stderr;
  stderr = tee;
}

void terminal_echo_end(void) {
  if (g_depth == 0) return;
  if (--g_depth > 0 || !g_replaced) return;
  FILE* tee = stderr;
  stderr = g_replaced;
  g_replaced = nullptr;
  std::fclose(tee);
}

void terminal_echo_line(const char* fmt, ...) {
  if (g_err_fd < 0) return;
  char line[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(line, sizeof line - 1, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if ((size_t)n > sizeof line - 2) n = (int)sizeof line - 2;
  line[n++] = '\n';
  write_all(g_err_fd, line, (size_t)n);
}

void terminal_echo_text(const char* text) {
  if (g_err_fd >= 0 && text) write_all(g_err_fd, text, std::strlen(text));
}

void terminal_warn(FILE* stream, const char* fmt, ...) {
  char text[2048];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  std::fputs(text, stream);
  std::fflush(stream);
  // An open echo already copies what goes through stderr.
  const bool echoed = stream == stderr && g_replaced;
  if (g_err_fd >= 0 && !echoed) write_all(g_err_fd, text, std::strlen(text));
}

}  // extern "C"
