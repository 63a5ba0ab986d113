// Dropping files from the desktop's file manager, through the tkdnd extension when it is
// installed.
#pragma once

#include <string>

#include "app/gui/tcl.h"

namespace trv::gui {

// Loads tkdnd into the interpreter (which must have Tk) and mends its decoding of file URIs so
// that percent-escaped UTF-8 bytes (中文.docx) come out as the characters they encode.
// Returns false, with nothing changed, when tkdnd is not available.
bool load_drag_and_drop(Interp& interp);

// Registers `widget` as a target for dropped files. A drop calls `command` with the dropped
// paths as one Tcl list text (a path with a space is wrapped in braces); the command's result
// ("copy") is the action reported to the source.
void register_file_drop_target(Interp& interp, const std::string& widget, const std::string& command);

// tkdnd on X11 hands a drop to the toplevel's direct child under the pointer, never to a
// widget deeper inside it. This registers `outer`, such a child, for dropped files and accepts
// them only while the pointer is over `area` (a widget inside `outer`) or one of its children;
// elsewhere over `outer` the drop is refused. `command` is called as for a drop target.
void register_file_drop_area(Interp& interp, const std::string& outer, const std::string& area,
                             const std::string& command);

}  // namespace trv::gui
