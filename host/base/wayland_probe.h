/* Whether a Wayland compositor answers, checked by hand before SDL's
 * Wayland start: the client library waits without limit on a compositor
 * that accepts and never answers (or answers part and then stops), and SDL
 * crashes on one that closes the connection at once or offers no surfaces
 * or shared memory. */
#ifndef QUILLON_HOST_WAYLAND_PROBE_H
#define QUILLON_HOST_WAYLAND_PROBE_H

#include <stddef.h>

enum WaylandProbe {
  WAYLAND_ANSWERS,       /* a whole answer offering wl_compositor and wl_shm */
  WAYLAND_NO_SOCKET,     /* nothing listens there (no socket, a stale one, no XDG_RUNTIME_DIR) */
  WAYLAND_SILENT,        /* accepted, then closed, no whole answer within the time, or a malformed one */
  WAYLAND_LACKS_GLOBALS, /* a whole answer without wl_compositor or wl_shm: no window can be made */
};

/* The socket the client library would use: WAYLAND_DISPLAY ("wayland-0"
 * when unset or empty) under XDG_RUNTIME_DIR, or WAYLAND_DISPLAY itself
 * when it is an absolute path; false when there is none or it does not fit
 * a socket address. */
bool wayland_socket_path(char* out, size_t size);

/* What the compositor sent so far, from its first byte, for the probe's
 * requests: true with the result once it is decided (the sync's done came,
 * after at least one global; or an event is malformed or none these
 * requests are answered with), false while more is to come. */
bool wayland_answer_read(const unsigned char* bytes, size_t size, WaylandProbe* result);

/* Connects within timeout_ms, asks wl_display for its registry and a sync,
 * and reads the globals up to the sync's wl_callback.done, all until the
 * same deadline. */
WaylandProbe wayland_probe(int timeout_ms);

#endif
