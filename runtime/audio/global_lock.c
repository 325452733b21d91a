/*
 * Wraps one process-wide recursive mutex, counts each thread's nesting in global_lock, and runs a
 * hook after a producer thread's outermost global_unlock.
 */
#define _GNU_SOURCE
#include "runtime/audio/global_lock.h"

#include <pthread.h>

/* Statically initialised so that no caller can reach it uncreated. */
static pthread_mutex_t g_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

static _Thread_local int t_depth;
static _Thread_local int t_producer;

void global_lock(void) {
  pthread_mutex_lock(&g_mutex);
  t_depth++;
}

void global_unlock(void) {
  t_depth--;
  pthread_mutex_unlock(&g_mutex);
  if (t_depth == 0 && t_producer) unlock_hook_run();
}

int global_lock_depth(void) { return t_depth; }

void global_lock_set_audio_producer(int producer) { t_producer = producer ? 1 : 0; }

int global_lock_audio_producer(void) { return t_producer; }

/* Leaves t_depth alone, so global_lock_depth does not count it and its unlock runs no hook. */
void global_mutex_lock(void) { pthread_mutex_lock(&g_mutex); }

void global_mutex_unlock(void) { pthread_mutex_unlock(&g_mutex); }
