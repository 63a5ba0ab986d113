#include "app/gui/startup.h"

#include <tk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/gui/checker_app.h"
#include "app/gui/disclaimer.h"
#include "app/gui/drag_drop.h"
#include "app/gui/platform.h"
#include "docx/error.h"

namespace trv::gui {

namespace {

// Where the shell delivers dropped files (Windows), the main window takes them as a drop on
// its list. Tk makes the frame window that Explorer sees when it maps the main window, hence
// the idle tasks first.
void accept_native_file_drop(Interp& interp, CheckerApp& app) {
  interp.call({"update", "idletasks"});
  std::string frame;
  try {
    frame = interp.call({"wm", "frame", app.root});
  } catch (const Error&) {
    return;  // no frame window: files come through the dialog only
  }
  accept_dropped_files(frame, [&app](const std::vector<std::string>& paths) { app.add_dropped_files(paths); });
}

// The list holds absolute paths, which a run and its report need whatever the current folder.
std::vector<std::string> absolute_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& path : paths) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(std::filesystem::u8path(path), ec);
    out.push_back(ec || path.empty() ? path : absolute.lexically_normal().u8string());
  }
  return out;
}

}  // namespace

std::filesystem::path resource_dir() {
  const auto dir = executable_dir();
  return dir.empty() ? dir : dir / "resources";
}

int run(const StartupHooks& hooks, const std::vector<std::string>& files) {
  declare_dpi_aware();
  send_output_to_log();
  try {
    const auto resources = resource_dir();
    if (!show_disclaimer(resources, hooks.disclaimer_shown)) return 0;

    Interp interp;
    interp.init_tk();
    const bool drag_and_drop = load_drag_and_drop(interp);
    const bool shell_drop = !drag_and_drop && native_file_drop();
    CheckerApp app(interp, AppSetup{resources, drag_and_drop, shell_drop});
    if (shell_drop) accept_native_file_drop(interp, app);
    if (!files.empty()) app.add_dropped_files(absolute_paths(files));
    if (hooks.main_window_built) hooks.main_window_built(interp, app);
    Tcl_Interp* raw = interp.get();
    interp.run_until([raw] { return Tk_MainWindow(raw) == nullptr; });
    // Closing the window ends the program, also during a run: a worker that does not reach a
    // stop point soon (busy in the office suite) is not waited for.
    if (!app.end_run_for_exit(std::chrono::seconds(2))) {
      std::cout.flush();
      std::cerr.flush();
      std::fflush(nullptr);
      std::_Exit(0);
    }
    return 0;
  } catch (const Error& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}

}  // namespace trv::gui
