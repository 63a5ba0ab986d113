/*
 * Tests the main window's file list. It covers how dropped data is split into paths, which paths
 * are added and counted, how lock files and locked files are told apart, and how the add, remove,
 * clear and output-folder buttons work with the recording dialog procs. parse_drop_files and
 * is_file_locked are static and are tested without a window. The other tests build the app with
 * make_app, invoke its buttons, and read back both selected_files and the listbox, which must stay
 * equal. Queued answers feed the replaced Tk dialogs, and calls() shows the options each dialog
 * was opened with.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app/gui/checker_app.h"
#include "app/gui/drag_drop.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/docx_builder.h"

namespace trv::testing {
namespace {

using gui::CheckerApp;
using Strings = std::vector<std::string>;

struct SplitCase {
  const char* data;
  Strings paths;
};

// A { starts a braced word that ends at the next }, and anything gathered before the { is dropped.
// Bare words split on spaces only, so tabs and newlines stay inside a word, and a stray } ends a
// word. Empty braces and empty input give no paths, while braces around spaces keep the spaces as
// one path.
const SplitCase kSplits[] = {
    {"{C:/a b/x.docx} C:/y.doc", {"C:/a b/x.docx", "C:/y.doc"}},
    {"abc{C:/x.docx}", {"C:/x.docx"}},
    {"{   }", {"   "}},
    {"a  b ", {"a", "b"}},
    {"a\tb\nc d", {"a\tb\nc", "d"}},
    {"{a {b} c}", {"b", "c"}},
    {"x}y z", {"x", "y", "z"}},
    {"{}", {}},
    {"", {}},
    {"C:\\dir\\a.docx", {"C:\\dir\\a.docx"}},
    {"{/home/用户/标书 终稿.docx} /tmp/100%.doc", {"/home/用户/标书 终稿.docx", "/tmp/100%.doc"}},
};

TEST(ParseDropFiles, SplitsAsASingleScan) {
  for (const auto& c : kSplits) EXPECT_EQ(CheckerApp::parse_drop_files(c.data), c.paths) << c.data;
}

// A file counts as free only if it opens for both reading and writing. A missing path, a folder
// and a read-only file all count as locked.
TEST(IsFileLocked, OnlyAFileThatOpensForReadingAndWritingIsFree) {
  TempDir dir;
  const auto file = dir / "标书.docx";
  std::ofstream(file) << "content";
  EXPECT_FALSE(CheckerApp::is_file_locked(file.u8string()));
  EXPECT_TRUE(CheckerApp::is_file_locked((dir / "missing.docx").u8string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.docx")) << "the test creates nothing";
  EXPECT_TRUE(CheckerApp::is_file_locked(dir.path().u8string())) << "a folder is no document";
  std::ifstream in(file);
  std::string text;
  in >> text;
  // Reading the file back shows that the check left its content untouched.
  EXPECT_EQ(text, "content") << "nothing is written";
  // Root can open a read-only file for writing, so the read-only case runs only for other users.
  if (geteuid() != 0) {
    chmod(file.c_str(), 0444);
    EXPECT_TRUE(CheckerApp::is_file_locked(file.u8string()));
  }
}

class FileList : public GuiTest {
 protected:
  Strings lines() { return interp->split_list(eval(app->file_listbox + " get 0 end")); }
};

TEST_F(FileList, DroppedDocumentsAreAddedOnceWithACount) {
  make_app();
  app->status_var.set("之前的状态");
  // Only .docx, .doc and .wps are added, in any letter case. A drop of a PDF and a text file adds
  // nothing and leaves the status as it was, yet it still answers copy.
  EXPECT_EQ(app->on_drop_files("C:/p.pdf {C:/a b/readme.txt}"), "copy");
  EXPECT_TRUE(app->selected_files.empty());
  EXPECT_EQ(app->status_var.get(), "之前的状态") << "nothing added, nothing said";

  app->on_drop_files("{C:/a b/x.docx} C:/y.doc");
  EXPECT_EQ(app->status_var.get(), "已添加 2 个文件");
  // Of these four paths, y.doc is already listed and w.WPS appears twice, so 2 are added.
  app->on_drop_files("C:/y.doc {D:/新建 文件夹/Z.DOCX} D:/w.WPS D:/w.WPS");
  EXPECT_EQ(app->status_var.get(), "已添加 2 个文件");
  app->on_drop_files("C:/y.doc");
  EXPECT_EQ(app->status_var.get(), "已添加 2 个文件") << "a duplicate alone changes nothing";
  app->on_drop_files("C:/y.doc E:/new.doc");
  EXPECT_EQ(app->status_var.get(), "已添加 1 个文件");

  const Strings expected{"C:/a b/x.docx", "C:/y.doc", "D:/新建 文件夹/Z.DOCX", "D:/w.WPS", "E:/new.doc"};
  EXPECT_EQ(app->selected_files, expected);
  EXPECT_EQ(lines(), expected);
}

// The owner files that Word and WPS leave beside an open document are no documents: neither
// the dialog nor a drop adds them, and the status line says so.
TEST_F(FileList, OfficeLockFilesAreSkippedWithANote) {
  make_app();
  // A name starting with ~$ is skipped when it comes from the dialog, just as from a drop, and the
  // status counts the skipped files.
  answer(gui::TclObj::list({"/标书/~$技术标示例.docx", "/标书/技术标示例.docx"}).str());
  eval(".main.files.row.buttons.add invoke");
  EXPECT_EQ(app->selected_files, (Strings{"/标书/技术标示例.docx"}));
  EXPECT_EQ(app->status_var.get(), "已跳过 1 个 Word/WPS 打开文档时留下的临时文件（~$ 开头）");

  app->on_drop_files("{/标书/~$商务标.doc} /标书/商务标.doc /标书/~$x.wps");
  EXPECT_EQ(app->selected_files, (Strings{"/标书/技术标示例.docx", "/标书/商务标.doc"}));
  EXPECT_EQ(lines(), app->selected_files);
  // When files are both added and skipped, the status joins the two counts with a semicolon.
  EXPECT_EQ(app->status_var.get(), "已添加 1 个文件；已跳过 2 个 Word/WPS 打开文档时留下的临时文件（~$ 开头）");
}

TEST_F(FileList, TkdndDropReachesTheListWithDecodedNamesAndReportsCopy) {
  if (!gui::load_drag_and_drop(*interp)) GTEST_SKIP() << "tkdnd is not installed";
  make_app(true);
  // A file manager sends percent-escaped UTF-8 URIs; tkdnd turns them into a list of paths.
  const std::string uris =
      "file:///home/u/%E6%A0%87%E4%B9%A6%20%E7%BB%88%E7%A8%BF.docx\r\n"
      "file:///home/u/100%25%7Bx%7D.doc\r\n"
      "file:///home/u/plain.pdf\r\n";
  // _normalise_data turns the CRLF-separated URI list into a Tcl list of decoded paths.
  const std::string files = interp->call({"::tkdnd::xdnd::_normalise_data", "text/uri-list", uris});
  EXPECT_EQ(interp->split_list(files),
            (Strings{"/home/u/标书 终稿.docx", "/home/u/100%{x}.doc", "/home/u/plain.pdf"}));

  // Run each target's binding the way tkdnd does: %D replaced by the data as one list word.
  for (const auto& target : {app->file_listbox, std::string(".main.files")}) {
    // bind returns the script with %D still in it. string map puts the list in as a single word,
    // as tkdnd's own substitution does.
    const std::string binding = interp->call({"bind", target, "<<Drop:DND_Files>>"});
    const std::string script =
        interp->call({"string", "map", gui::TclObj::list({"%D", gui::TclObj::list({files})}), binding});
    // uplevel #0 runs the script at global level, as an event binding runs. Each binding answers
    // copy.
    EXPECT_EQ(interp->call({"uplevel", "#0", script}), "copy");
  }
  // The braced path with a space arrives whole. Braces inside a name are not quoted for the
  // scan, which restarts at "{" and ends at "}", so of 100%{x}.doc only ".doc" is left; the
  // second target's drop adds nothing new.
  EXPECT_EQ(app->selected_files, (Strings{"/home/u/标书 终稿.docx", ".doc"}));
  // The second target's drop finds both paths already listed, so the status keeps the first drop's
  // count.
  EXPECT_EQ(app->status_var.get(), "已添加 2 个文件");
  EXPECT_EQ(lines(), app->selected_files);
}

TEST_F(FileList, DialogAddsChosenFilesInOrderWithoutExtensionTest) {
  make_app();
  app->selected_files.push_back("/docs/a.docx");
  eval(app->file_listbox + " insert end /docs/a.docx");
  // The dialog answers a Tcl list. The path that is already listed is dropped. Unlike a drop, no
  // extension check applies, so b c.txt and the braced {d}.wps are added.
  answer(gui::TclObj::list(Strings{"/docs/b c.txt", "/docs/a.docx", "/docs/{d}.wps"}).str());
  eval(".main.files.row.buttons.add invoke");
  EXPECT_EQ(app->selected_files, (Strings{"/docs/a.docx", "/docs/b c.txt", "/docs/{d}.wps"}));
  EXPECT_EQ(lines(), app->selected_files);
  EXPECT_EQ(app->status_var.get(), "就绪");

  const auto recorded = calls();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0][0], "tk_getOpenFile");
  EXPECT_EQ(option(recorded[0], "-title"), "选择待检文件");
  EXPECT_EQ(option(recorded[0], "-multiple"), "1");
  // The file filter offers the three document extensions first, then all files.
  EXPECT_EQ(option(recorded[0], "-filetypes"), "{Word文档 {*.docx *.doc *.wps}} {所有文件 *.*}");

  // The answer queue is empty now, so the dialog proc returns "" and nothing is added.
  eval(".main.files.row.buttons.add invoke");  // cancelled: the stand-in answers ""
  EXPECT_EQ(app->selected_files.size(), 3u);
}

TEST_F(FileList, RemoveTakesEverySelectedLineAndClearEmptiesTheList) {
  make_app();
  app->on_drop_files("/1.docx /2.docx /3.docx");
  eval(".main.files.row.buttons.remove invoke");
  EXPECT_EQ(app->selected_files.size(), 3u) << "nothing selected, nothing removed";

  // The two selected rows are not adjacent, and both are removed, leaving only /2.docx between
  // them.
  eval(app->file_listbox + " selection set 0");
  eval(app->file_listbox + " selection set 2");
  eval(".main.files.row.buttons.remove invoke");
  EXPECT_EQ(app->selected_files, (Strings{"/2.docx"}));
  EXPECT_EQ(lines(), app->selected_files);

  eval(".main.files.row.buttons.clear invoke");
  EXPECT_TRUE(app->selected_files.empty());
  EXPECT_TRUE(lines().empty());
}

TEST_F(FileList, FolderDialogStartsAtTheTypedFolderAndCancelKeepsIt) {
  make_app();
  app->output_dir.set("/typed/folder");
  // No answer is queued, so the chooser returns "" and the typed folder is kept.
  eval(".main.output.row.browse invoke");  // cancelled
  EXPECT_EQ(app->output_dir.get(), "/typed/folder");
  auto recorded = calls();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0][0], "tk_chooseDirectory");
  EXPECT_EQ(option(recorded[0], "-title"), "选择检查报告输出目录");
  EXPECT_EQ(option(recorded[0], "-initialdir"), "/typed/folder");

  // Brackets, spaces and a dollar sign show that the chosen path is stored as plain text and never
  // goes through Tcl substitution.
  answer("/报告 [目录] $x");
  eval(".main.output.row.browse invoke");
  EXPECT_EQ(app->output_dir.get(), "/报告 [目录] $x");
  EXPECT_EQ(eval(app->output_dir_entry + " get"), "/报告 [目录] $x");
}

}  // namespace
}  // namespace trv::testing
