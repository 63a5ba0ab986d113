// The program's start-up: the disclaimer, then the main window and its event loop.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/gui/tcl.h"

namespace trv::gui {

class CheckerApp;

// Calls made at the two points of the start-up where the windows exist, so that a caller can
// watch or drive them (tests, measurements). Both are optional.
struct StartupHooks {
  // The disclaimer is built; its event loop is about to run.
  std::function<void(Interp&)> disclaimer_shown;
  // The main window is built; its event loop is about to run.
  std::function<void(Interp&, CheckerApp&)> main_window_built;
};

// The folder of the program's resource files: "resources" beside the executable.
std::filesystem::path resource_dir();

// Shows the disclaimer; when the user agrees, opens the main window with `files` (the paths
// named on the command line, UTF-8) added to its list as if dropped, and runs its event loop
// until the window is closed. Returns 0, or 1 after an error that kept a window from opening
// (reported on the error output).
int run(const StartupHooks& hooks = {}, const std::vector<std::string>& files = {});

}  // namespace trv::gui
