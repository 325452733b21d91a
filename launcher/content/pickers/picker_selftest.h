/* The desktop file picker's self-test, which QUORVEX_PICKER_SELFTEST asks
 * for in place of the launcher. */
#ifndef QUILLON_LAUNCHER_CONTENT_PICKER_SELFTEST_H
#define QUILLON_LAUNCHER_CONTENT_PICKER_SELFTEST_H

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the self-test ran (it prints three "[picker-selftest] " lines on
 * stdout), 0 when it is switched off (unset, empty, "0" or "false"). */
int run_picker_selftest(void);

#ifdef __cplusplus
}
#endif

#endif
