/* SDL's message box shown by a process of this program's own file started
 * afresh, one thread and nothing else of the program in it. SDL's X11 box
 * forks a copy of the caller that goes on allocating and loading locale
 * data; a copy forked while another thread held a lock (the sanitizer's
 * allocator, which no fork handler releases) waits on it forever, and the
 * box never appears. A process of one thread forks safely. Returns when
 * the box is closed or its process ends (the fatal dialog's watcher ends
 * it on a stop signal). Where no process can be started, or the one started
 * is not this program (run through the dynamic loader), the box is shown in
 * this one, over parent. */
#ifndef QUILLON_HOST_BOX_PROCESS_H
#define QUILLON_HOST_BOX_PROCESS_H

#include <SDL3/SDL.h>

void box_process_show(SDL_MessageBoxFlags flags, const char* title, const char* message, SDL_Window* parent);

#endif
