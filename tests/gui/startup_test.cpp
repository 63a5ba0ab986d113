#include "app/gui/startup.h"

#include "app/gui/checker_app.h"
#include "tests/gui/gui_fixture.h"

namespace trv::testing {
namespace {

TEST(Startup, DecliningOrClosingTheDisclaimerEndsWithoutAMainWindow) {
  for (const char* action : {".card.buttons.decline invoke", "eval [wm protocol . WM_DELETE_WINDOW]"}) {
    bool main_built = false;
    gui::StartupHooks hooks;
    hooks.disclaimer_shown = [&](gui::Interp& interp) { interp.call({"after", "20", action}); };
    hooks.main_window_built = [&](gui::Interp&, gui::CheckerApp&) { main_built = true; };
    EXPECT_EQ(gui::run(hooks), 0);
    EXPECT_FALSE(main_built) << action;
  }
}

TEST(Startup, AcceptingOpensTheMainWindowUntilItIsClosed) {
  bool main_built = false;
  std::string title;
  gui::StartupHooks hooks;
  hooks.disclaimer_shown = [&](gui::Interp& interp) {
    interp.call({"after", "20", ".card.buttons.agree invoke"});
  };
  hooks.main_window_built = [&](gui::Interp& interp, gui::CheckerApp& app) {
    main_built = true;
    install_stand_ins(interp);
    title = interp.call({"wm", "title", app.root});
    // Closing through the window frame destroys the main window.
    interp.call({"after", "100", "destroy ."});
  };
  EXPECT_EQ(gui::run(hooks), 0);
  EXPECT_TRUE(main_built);
  EXPECT_EQ(title, "Trelvane - 墨衡 v2.5.6");
}

}  // namespace
}  // namespace trv::testing
