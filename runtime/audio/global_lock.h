/* The one recursive lock that guards the APU, the S-DSP, MSU-1, the PCM
 * voices, the audio statistics and save-state serialisation. It is taken
 * by the thread that runs guest fields and by the audio callback. */
#ifndef QUILLON_AUDIO_GLOBAL_LOCK_H
#define QUILLON_AUDIO_GLOBAL_LOCK_H

#ifdef __cplusplus
extern "C" {
#endif

/* Lock, then count this thread's nesting. */
void global_lock(void);
/* Uncount, unlock; when this thread's last hold ends and it is an audio
 * producer, the unlock hook runs (unlock_hook_run). */
void global_unlock(void);

/* The unlock hook, a service of the console's APU glue
 * (runtime/console/apu_sync.c): unlock_hook_set installs the function run
 * when the frame thread releases its last hold of the lock (the audio
 * output's back-pressure wait), unlock_hook_run runs it unless output is
 * muted, speculation runs or it is already running. Tests that link the
 * audio unit alone link the fakes of tests/support/audio_fakes.c. */
typedef void (*UnlockHookFn)(void);
void unlock_hook_set(UnlockHookFn fn);
void unlock_hook_run(void);

/* This thread's nesting count. */
int global_lock_depth(void);

/* Marks the calling thread as the one that produces audio (it runs guest
 * fields with pacing on and an audio device open). */
void global_lock_set_audio_producer(int producer);
int global_lock_audio_producer(void);

/* The mutex itself, for the audio callback, which must not touch the
 * nesting count or run the hook. */
void global_mutex_lock(void);
void global_mutex_unlock(void);

#ifdef __cplusplus
}
#endif

#endif
