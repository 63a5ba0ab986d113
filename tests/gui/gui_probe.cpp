// Starts the program as a user would, presses "我已阅读并同意" and reports how long the main
// window took to appear: from the press until the main window was mapped, and until the first
// drawing after that was done. With a file argument, also saves a screenshot of the main
// window there. Run it under a display (xvfb-run -a gui_probe [shot.png]).
#include <tk.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/gui/checker_app.h"
#include "app/gui/startup.h"
#include "tests/gui/screenshot.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  const std::string shot = argc > 1 ? argv[1] : "";
  Clock::time_point pressed, mapped, drawn;
  bool have_mapped = false;

  trv::gui::StartupHooks hooks;
  hooks.disclaimer_shown = [&](trv::gui::Interp& interp) {
    interp.create_command("probe_agree", [&, &interp = interp](const trv::gui::CommandArgs&) {
      pressed = Clock::now();
      interp.call({".card.buttons.agree", "invoke"});
      return std::string();
    });
    // Pressed once the disclaimer has been shown for a moment.
    interp.call({"after", "300", "probe_agree"});
  };
  hooks.main_window_built = [&](trv::gui::Interp& interp, trv::gui::CheckerApp&) {
    interp.create_command("probe_mapped", [&, &interp = interp](const trv::gui::CommandArgs&) {
      if (have_mapped) return std::string();
      have_mapped = true;
      mapped = Clock::now();
      // Runs after the redraws that Tk has queued for the new window.
      interp.call({"after", "idle", "probe_drawn"});
      return std::string();
    });
    interp.create_command("probe_drawn", [&, &interp = interp](const trv::gui::CommandArgs&) {
      interp.call({"update", "idletasks"});
      drawn = Clock::now();
      interp.call({"after", "500", "probe_finish"});
      return std::string();
    });
    interp.create_command("probe_finish", [&, &interp = interp](const trv::gui::CommandArgs&) {
      if (!shot.empty()) trv::testing::save_screenshot(interp, ".", shot);
      interp.call({"destroy", "."});
      return std::string();
    });
    // A failure in any of the above ends the program with its message instead of a dialog.
    interp.eval("proc bgerror {message} { puts stderr $message; destroy . }");
    // The window is shown at the end of its construction, without a window manager at once.
    if (interp.call({"winfo", "ismapped", "."}) == "1") {
      interp.call({"probe_mapped"});
    } else {
      interp.call({"bind", ".", "<Map>", "if {\"%W\" eq \".\"} probe_mapped"});
    }
  };
  const int rc = trv::gui::run(hooks);
  if (rc != 0 || !have_mapped) {
    std::fprintf(stderr, "the main window did not appear\n");
    return 1;
  }
  auto ms = [&](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - pressed).count();
  };
  std::printf("agree -> main window mapped: %.1f ms\n", ms(mapped));
  std::printf("agree -> first drawing done: %.1f ms\n", ms(drawn));
  return 0;
}
