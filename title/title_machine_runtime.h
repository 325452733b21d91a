/* Points the title's machine view at the real console and execution core. */
#ifndef QUILLON_TITLE_MACHINE_RUNTIME_H
#define QUILLON_TITLE_MACHINE_RUNTIME_H

#ifdef __cplusplus
extern "C" {
#endif

/* Every slot, the idle polls going to the interpreter bridge's poll list. */
void title_machine_use_runtime(void);

#ifdef __cplusplus
}
#endif

#endif
