// The file and folder dialogs: the desktop's chooser where one is installed (a recording
// stand-in for zenity or kdialog here), Tk's dialog when it fails to run, and Tk's own dialog
// taking a typed path with spaces as one file.
#include "app/gui/file_chooser.h"

#include <sys/stat.h>

#include <fstream>

#include "tests/gui/gui_fixture.h"
#include "tests/support/docx_builder.h"

namespace trv::testing {
namespace {

using gui::FileChooser;
using Strings = std::vector<std::string>;

TEST(PickFileChooser, DesktopChooserWhereInstalledElseTk) {
  struct Case {
    const char* setting;
    const char* desktop;
    bool x11, zenity, kdialog;
    FileChooser expected;
  };
  const Case cases[] = {
      {"", "GNOME", true, true, true, FileChooser::zenity},
      {"", "KDE", true, true, true, FileChooser::kdialog},
      {"", "XFCE", true, false, true, FileChooser::kdialog},
      {"", "", true, false, false, FileChooser::tk},
      {"tk", "GNOME", true, true, true, FileChooser::tk},
      {"kdialog", "GNOME", true, true, false, FileChooser::kdialog},
      {"", "GNOME", false, true, true, FileChooser::tk},  // Windows and macOS use their own dialogs
  };
  for (const auto& c : cases)
    EXPECT_EQ(gui::pick_file_chooser(c.setting, c.desktop, c.x11, c.zenity, c.kdialog), c.expected)
        << c.setting << " " << c.desktop << " " << c.x11 << c.zenity << c.kdialog;
}

class Chooser : public GuiTest {
 protected:
  // A stand-in for `program` on the PATH: writes its arguments, one a line, to <program>.args,
  // prints `output`, writes `warning` to standard error and exits with `status`.
  void stand_in(const std::string& program, const std::string& output, int status, const std::string& warning = "") {
    const auto script = home->path() / "bin" / program;
    {
      std::ofstream out(script);
      out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << (home->path() / (program + ".args")).string()
          << "'; done\nprintf '%s' '" << output << "'\n";
      if (!warning.empty()) out << "printf '%s\\n' '" << warning << "' >&2\n";
      out << "exit " << status << "\n";
    }
    ::chmod(script.c_str(), 0755);
    ::setenv("TRV_FILE_CHOOSER", program.c_str(), 1);
  }
  std::string args_of(const std::string& program) { return read_file(home->path() / (program + ".args")); }
  Strings listed() { return interp->split_list(eval(app->file_listbox + " get 0 end")); }
};

TEST_F(Chooser, ZenityAddsThePathsItPrintsSpacesIncluded) {
  make_app();
  stand_in("zenity", "/标书/技术 标.docx\n/标书/商务标.doc\n", 0);
  eval(".main.files.row.buttons.add invoke");
  EXPECT_EQ(listed(), (Strings{"/标书/技术 标.docx", "/标书/商务标.doc"}));
  EXPECT_EQ(app->selected_files, listed());
  EXPECT_NE(args_of("zenity").find("--multiple\n"), std::string::npos);
  EXPECT_NE(args_of("zenity").find("--title=选择待检文件\n"), std::string::npos);
  EXPECT_TRUE(calls().empty()) << "Tk's dialog is not opened as well";
  EXPECT_EQ(eval("tk busy status .main"), "0") << "the window takes input again";
}

// zenity often warns on standard error (GTK, dconf) while it answers normally.
TEST_F(Chooser, WarningsOnStandardErrorDoNotLoseThePickedFiles) {
  make_app();
  const std::string warning = "(zenity:4242): Gtk-WARNING **: Unable to acquire session bus; dconf warning";
  stand_in("zenity", "/标书/技术 标.docx\n/标书/商务标.doc\n/标书/第三.docx\n", 0, warning);
  eval(".main.files.row.buttons.add invoke");
  EXPECT_EQ(listed(), (Strings{"/标书/技术 标.docx", "/标书/商务标.doc", "/标书/第三.docx"}));
  EXPECT_TRUE(calls().empty()) << "Tk's dialog is not opened as well";

  stand_in("zenity", "/输出 目录\n", 0, warning);
  eval(".main.output.row.browse invoke");
  EXPECT_EQ(app->output_dir.get(), "/输出 目录");
  EXPECT_TRUE(calls().empty());

  stand_in("zenity", "", 1, warning);  // cancelled, with a warning: nothing added, no Tk dialog
  eval(".main.files.row.buttons.add invoke");
  EXPECT_EQ(listed().size(), 3u);
  EXPECT_TRUE(calls().empty());
}

TEST_F(Chooser, CancellingAddsNothingAndAFailedChooserFallsBackToTk) {
  make_app();
  stand_in("kdialog", "", 1);  // cancelled
  eval(".main.files.row.buttons.add invoke");
  EXPECT_TRUE(listed().empty());
  EXPECT_TRUE(calls().empty());

  stand_in("zenity", "", 255);  // could not open a window
  answer("{/a/b c.docx}");  // Tk's dialog answers a list
  eval(".main.files.row.buttons.add invoke");
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0][0], "tk_getOpenFile");
  EXPECT_EQ(listed(), (Strings{"/a/b c.docx"}));
}

TEST_F(Chooser, TheFolderChooserStartsInTheTypedFolder) {
  make_app();
  stand_in("zenity", "/输出 目录\n", 0);
  app->output_dir.set("/旧 目录");
  eval(".main.output.row.browse invoke");
  EXPECT_EQ(app->output_dir.get(), "/输出 目录");
  EXPECT_NE(args_of("zenity").find("--directory\n"), std::string::npos);
  EXPECT_NE(args_of("zenity").find("--filename=/旧 目录/\n"), std::string::npos);

  stand_in("kdialog", "", 1);  // cancelled: the typed folder stays
  eval(".main.output.row.browse invoke");
  EXPECT_EQ(app->output_dir.get(), "/输出 目录");
  EXPECT_NE(args_of("kdialog").find("--getexistingdirectory\n/输出 目录\n"), std::string::npos);
}

// Tk's own dialog (no desktop chooser): a path with spaces typed into its name field is one
// file, and so is a name with spaces in the dialog's folder.
TEST(TkFileDialog, ATypedPathWithSpacesIsOneFile) {
  gui::Interp interp;
  interp.init_tk();
  TempDir dir;
  const auto file = write_docx(dir / "技术 标 终稿.docx", p(r("x")));
  write_docx(dir / "b.docx", p(r("x")));
  gui::mend_tk_file_dialog(interp);
  struct Case {
    std::string typed;
    Strings expected;
  };
  const Case cases[] = {
      {file.u8string(), {file.u8string()}},
      {"技术 标 终稿.docx", {file.u8string()}},
      {"{技术 标 终稿.docx} b.docx", {file.u8string(), (dir / "b.docx").u8string()}},
  };
  for (const auto& c : cases) {
    interp.set_var("::typed", gui::TclObj(c.typed));
    // Types into the open dialog's name field and presses Enter there.
    interp.eval(R"tcl(after 200 {
      upvar #0 ::tk::dialog::file::__tk_filedialog data
      $data(ent) delete 0 end
      $data(ent) insert 0 $::typed
      ::tk::dialog::file::ActivateEnt .__tk_filedialog
    })tcl");
    const std::string chosen =
        interp.call({"tk_getOpenFile", "-multiple", "1", "-initialdir", dir.path().u8string()});
    EXPECT_EQ(interp.split_list(chosen), c.expected) << c.typed;
  }
  interp.try_call({"destroy", "."});
}

}  // namespace
}  // namespace trv::testing
