/* The inputs a binding capture took. The press that starts, ends or
 * cancels a capture is taken whole: the GUI sees its release when it saw
 * its press, and sees nothing of a press the capture took (its repeats,
 * its release, and a pad button the GUI reads by polling) until it is
 * released, so the next press is a new one. */
#ifndef QUILLON_LAUNCHER_SHELL_CAPTURE_INPUT_H
#define QUILLON_LAUNCHER_SHELL_CAPTURE_INPUT_H

union SDL_Event;

enum class CaptureRoute {
  Next,     /* on to the captures and then the GUI */
  Gui,      /* straight to the GUI: a release whose press it saw */
  Swallow,  /* part of a press a capture took */
};

/* Before the captures see the event. */
CaptureRoute capture_input_route(const SDL_Event* event);
/* After a capture consumed the event: a press it took is remembered. */
void capture_input_took(const SDL_Event* event);
/* Before the GUI's frame starts: the pad buttons and stick halves a
 * capture took stay hidden from the GUI until they are released. */
void capture_input_hide_from_gui();
/* Forgets every taken input (a new run). */
void capture_input_reset();

#endif
