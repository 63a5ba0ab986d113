/*
 * Drops real XDND payloads on the main window from a second X client, then checks which widgets
 * accept them and what the file list gains. XdndSource runs the other client's side of the
 * protocol on its own thread. drop_on pumps this thread's Tcl event loop until that source reports
 * done, then reads its outcome. The tests skip when tkdnd cannot be loaded, because make_app(true)
 * requires the package.
 */
#include "app/gui/drag_drop.h"

#include <chrono>
#include <thread>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/xdnd_source.h"

namespace trv::testing {
namespace {

using Strings = std::vector<std::string>;

class DragDrop : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The package must be loaded before make_app(true), which throws otherwise. The update that
    // follows maps the window, so its widgets have screen coordinates.
    if (!gui::load_drag_and_drop(*interp)) GTEST_SKIP() << "tkdnd is not installed";
    make_app(true);
    update();
  }

  // Drops `uris` on the middle of `widget` from another X client, as a file manager would.
  XdndOutcome drop_on(const std::string& widget, const std::string& uris) {
    // The drop point is the widget's centre in root coordinates: rootx 100 with width 300 gives x
    // 250.
    const int x = std::stoi(eval("winfo rootx " + widget)) + std::stoi(eval("winfo width " + widget)) / 2;
    const int y = std::stoi(eval("winfo rooty " + widget)) + std::stoi(eval("winfo height " + widget)) / 2;
    XdndSource source(x, y, uris);
    // The source's thread does not wake this thread's event loop, so the loop polls.
    while (!source.done()) {
      // Drains every ready event without blocking, then sleeps 2 ms so the wait does not spin at
      // full speed.
      while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Runs the idle callbacks the drop queued before the app state is read.
    update();
    return source.outcome();
  }
};

TEST_F(DragDrop, FileManagerDropOnTheListAddsDecodedDocumentsAndIsACopy) {
  // The URIs hold percent-escaped UTF-8, a PDF, and an escaped percent sign. The PDF is not added,
  // and %25 becomes a literal %.
  const auto outcome = drop_on(app->file_listbox,
                               "file:///tmp/%E6%A0%87%E4%B9%A6/%E4%B8%AD%E6%96%87%20%E7%89%88.docx\r\n"
                               "file:///tmp/plain.pdf\r\n"
                               "file:///tmp/100%25.DOC\r\n");
  ASSERT_EQ(outcome.error, "");
  ASSERT_TRUE(outcome.found_target);
  EXPECT_TRUE(outcome.position_accepted);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.finished_action, "XdndActionCopy");
  EXPECT_EQ(app->selected_files, (Strings{"/tmp/标书/中文 版.docx", "/tmp/100%.DOC"}));
  EXPECT_EQ(app->status_var.get(), "已添加 2 个文件");
}

TEST_F(DragDrop, SectionOneAcceptsDropsAndTheRestOfTheWindowRefuses) {
  auto outcome = drop_on(".main.files.hint.text", "file:///tmp/a.docx\r\n");
  EXPECT_TRUE(outcome.position_accepted);
  EXPECT_EQ(app->selected_files, (Strings{"/tmp/a.docx"}));

  // A widget outside the files section refuses the position, and the list keeps its one entry.
  outcome = drop_on(".main.checks.view.panel.left.label4", "file:///tmp/b.docx\r\n");
  EXPECT_FALSE(outcome.position_accepted);
  EXPECT_EQ(app->selected_files, (Strings{"/tmp/a.docx"}));
}

TEST_F(DragDrop, UriDecodingReadsEscapedBytesAsUtf8) {
  EXPECT_EQ(interp->call({"tkdnd::urn_unquote", "file:///tmp/%E4%B8%AD%E6%96%87.docx"}), "file:///tmp/中文.docx");
  EXPECT_EQ(interp->call({"tkdnd::urn_unquote", "file:///已是中文/a%20b%25"}), "file:///已是中文/a b%");
  // An escape that is not followed by two hex digits is left exactly as written.
  EXPECT_EQ(interp->call({"tkdnd::urn_unquote", "100%zz"}), "100%zz");
}

}  // namespace
}  // namespace trv::testing
