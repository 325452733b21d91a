/* Wires the title onto the running program: its machine view over the real
 * console and bridge, and its screen set-up's requests to the host. */
#ifndef QUILLON_TITLE_TITLE_RUNTIME_H
#define QUILLON_TITLE_TITLE_RUNTIME_H

#ifdef __cplusplus
extern "C" {
#endif

void title_runtime_install(void);

#ifdef __cplusplus
}
#endif

#endif
