/* The native file picker's self-test, which QUORVEX_PICKER_SELFTEST asks
 * for in place of the launcher. */
#ifndef QUILLON_LAUNCHER_CONTENT_PICKER_SELFTEST_H
#define QUILLON_LAUNCHER_CONTENT_PICKER_SELFTEST_H

#ifdef __cplusplus
extern "C" {
#endif

/* True when the self-test ran (it prints its own lines). */
bool run_picker_selftest(void);

#ifdef __cplusplus
}
#endif

#endif
