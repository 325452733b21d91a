// The focus after a page change: on the page's first control, with its
// ring, so a keyboard or pad user sees where they are and Tab goes on
// from there.
#pragma once

// Inside the body region, before the page draws; view is the page shown.
void page_focus_begin(int view);
