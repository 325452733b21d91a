// Which level a press of Escape belongs to. The GUI library already spends
// the key on a widget being edited or on an open dropdown; what is left
// answers the topmost dialog with its cancel choice or, with no dialog
// open, takes the page back one level. Each press answers one level only.
#pragma once

// Once a frame, after the GUI frame began and before anything is drawn.
void escape_key_frame_begin();
// Once a frame, after everything that can open a dialog was drawn.
void escape_key_frame_end();

// True, once, when this frame's Escape or the pad's B is for the dialog
// being drawn (the current window is the topmost popup and was so the frame
// before).
bool escape_key_for_dialog();
// True, once, when this frame's Escape is for the page: no dialog open now
// or the frame before, and no widget held the key.
bool escape_key_for_page();
// Whether a dialog or a dropdown was open at the previous frame's end: this
// frame's cancel press (Escape, the pad's B) was spent on it.
bool escape_key_popup_before();
