/* The screens an X server has, asked of it directly, for the line that
 * names a DISPLAY whose screen the server does not have. */
#ifndef QUILLON_HOST_X_SCREENS_H
#define QUILLON_HOST_X_SCREENS_H

#ifdef __cplusplus
extern "C" {
#endif

/* How many screens the X server at display (":N" or "host:N") has; -1 when
 * none answers there or the X library cannot be loaded. */
int x_screen_count(const char* display);

#ifdef __cplusplus
}
#endif

#endif
