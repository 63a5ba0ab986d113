// A panel that scrolls inside its parent when the window is too low to show all of it (a
// 1366 x 768 laptop screen), and looks like a plain frame when it fits: the scroll bar shows
// only while part of the panel is hidden.
#pragma once

#include <string>

#include "app/gui/tcl.h"

namespace trv::gui {

// Creates, inside `parent` (a section packed in its own parent with other widgets), a canvas
// "parent.view" packed to fill the width, its scroll bar "parent.scroll" and the panel
// "parent.view.panel" with the given background, and returns the panel's path. The canvas asks
// for the panel's whole height, or for less when the other widgets leave less room in the
// window; the scroll bar then appears. The panel always spans the canvas's width.
std::string make_scrolled_panel(Interp& interp, const std::string& parent, const std::string& background);

// Lets the mouse wheel scroll the panel made by make_scrolled_panel while the pointer is over
// it or any widget inside it, drop-down lists and text fields excepted (the wheel changes or
// scrolls those). Call after the panel's widgets are built.
void scroll_with_wheel(Interp& interp, const std::string& panel);

}  // namespace trv::gui
