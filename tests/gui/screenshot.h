// Captures what the X server shows of a toplevel window into a PNG file (for the README's
// screenshot and for looking at the window in tests).
#pragma once

#include <filesystem>
#include <string>

#include "app/gui/tcl.h"

namespace trv::testing {

// Writes the screen area of `toplevel` as a PNG. Throws trv::Error on failure.
void save_screenshot(gui::Interp& interp, const std::string& toplevel, const std::filesystem::path& png);

}  // namespace trv::testing
