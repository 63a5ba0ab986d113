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

std::filesystem::path resource_dir() {
  const auto dir = executable_dir();
  return dir.empty() ? dir : dir / "resources";
}

int run(const StartupHooks& hooks) {
  declare_dpi_aware();
  send_output_to_log();
  try {
    const auto resources = resource_dir();
    if (!show_disclaimer(resources, hooks.disclaimer_shown)) return 0;

    Interp interp;
    interp.init_tk();
    const bool drag_and_drop = load_drag_and_drop(interp);
    CheckerApp app(interp, AppSetup{resources, drag_and_drop});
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
