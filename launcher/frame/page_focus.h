// The focus after a page change: on the page's first control, with its
// ring, so a keyboard or pad user sees where they are and Tab goes on
// from there.
#pragma once

// Once a frame, first: Tab onto a text or number field focuses it without
// starting to type; Enter or Space starts typing, as they open a dropdown.
void page_focus_tab_moves_only();

// Inside the body region, before the page draws; view is the page shown.
void page_focus_begin(int view);

// In a run's first frames, once a frame: whether PLAY is to take the focus
// (false while a dialog is open).
bool page_focus_run_start();
