// The arrows across the frame's three regions: header, body and footer.
// The body scrolls, so controls scrolled out of it still lie somewhere on
// the screen (under the footer, over the header) and would draw the arrows
// there. A move that leaves a region goes only where the eye goes: down
// from the body to the footer once the body shows its end, up to the header
// once it shows its top, and never sideways between them.
#pragma once

enum class FrameRegion { Header, Body, Footer };

// Around the drawing of each region, in the window (or child) it is drawn
// in; the body's scroll state is read inside it.
void nav_region_begin(FrameRegion region);
void nav_region_end();
