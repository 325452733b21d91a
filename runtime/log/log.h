/* The process's log: one formatted line, from any layer. The host's log
 * defines it (host/base/host_log.cpp, with its breadcrumb ring); the console
 * core's tests link a fake. Declared here, below every caller, so that the
 * console core and the host's leaf include the one declaration without
 * including each other. */
#ifndef QUILLON_RUNTIME_LOG_H
#define QUILLON_RUNTIME_LOG_H

#ifdef __cplusplus
extern "C" {
#endif

void host_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif

#endif
