#include "app/gui/startup.h"

#include <cstdlib>

#include "app/gui/checker_app.h"
#include "tests/gui/gui_fixture.h"
// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tk.h>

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

// The class the window manager sees on a top-level window (WM_CLASS), as "name/class". Tk
// sets it on the wrapper window around the toplevel, so the toplevel's ancestors are asked.
std::string window_class_hint(gui::Interp& interp, const std::string& toplevel) {
  interp.call({"update"});
  Display* display = Tk_Display(Tk_MainWindow(interp.get()));
  auto window = static_cast<Window>(std::strtoul(interp.call({"winfo", "id", toplevel}).c_str(), nullptr, 0));
  while (window != 0) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint)) {
      std::string text = std::string(hint.res_name) + "/" + hint.res_class;
      XFree(hint.res_name);
      XFree(hint.res_class);
      return text;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    window = parent == root ? 0 : parent;
  }
  return "";
}

// The desktop entry (StartupWMClass=Trelvane) is matched to both windows by their class, and
// its "open with" starts the window with the chosen files as arguments: they join the list as
// a drop's do, documents only, lock files skipped and said so, relative paths made absolute.
TEST(Startup, BothWindowsCarryTheProgramsClassAndTheCommandLineFilesJoinTheList) {
  TempDir dir;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string docx = (dir / "技术标 第1册.docx").u8string();
  const std::string doc = (dir / "商务标.DOC").u8string();
  const std::vector<std::string> args = {docx, doc, (dir / "说明.txt").u8string(), (dir / "~$技术标.docx").u8string(),
                                         "资格/相对.wps", docx};
  std::string disclaimer_class, main_class, status;
  std::vector<std::string> listed, shown;
  gui::StartupHooks hooks;
  hooks.disclaimer_shown = [&](gui::Interp& interp) {
    disclaimer_class = window_class_hint(interp, ".");
    interp.call({"after", "20", ".card.buttons.agree invoke"});
  };
  hooks.main_window_built = [&](gui::Interp& interp, gui::CheckerApp& app) {
    install_stand_ins(interp);
    main_class = window_class_hint(interp, app.root);
    listed = app.selected_files;
    shown = interp.split_list(interp.call({app.file_listbox, "get", "0", "end"}));
    status = app.status_var.get();
    interp.call({"after", "50", "destroy ."});
  };
  const int code = gui::run(hooks, args);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(disclaimer_class, "trelvane/Trelvane");
  EXPECT_EQ(main_class, "trelvane/Trelvane");
  const std::vector<std::string> expected = {docx, doc, (dir / "资格/相对.wps").u8string()};
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(status, "已添加 3 个文件；已跳过 1 个 Word/WPS 打开文档时留下的临时文件（~$ 开头）");
}

}  // namespace
}  // namespace trv::testing
