/* Whether a Wayland compositor answers, checked by hand before SDL's
 * Wayland start: the client library waits without limit on a compositor
 * that accepts and never answers, and SDL crashes on one that closes the
 * connection at once. */
#ifndef QUILLON_HOST_WAYLAND_PROBE_H
#define QUILLON_HOST_WAYLAND_PROBE_H

#include <stddef.h>

enum WaylandProbe {
  WAYLAND_ANSWERS,   /* the registry request was answered */
  WAYLAND_NO_SOCKET, /* nothing listens there (no socket, a stale one, no XDG_RUNTIME_DIR) */
  WAYLAND_SILENT,    /* accepted, then closed or no answer within the time */
};

/* The socket the client library would use: WAYLAND_DISPLAY ("wayland-0"
 * when unset or empty) under XDG_RUNTIME_DIR, or WAYLAND_DISPLAY itself
 * when it is an absolute path; false when there is none or it does not fit
 * a socket address. */
bool wayland_socket_path(char* out, size_t size);

/* Connects within timeout_ms, asks wl_display for its registry and waits
 * for any event until the same deadline. */
WaylandProbe wayland_probe(int timeout_ms);

#endif
