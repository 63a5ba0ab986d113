// The main window on a 1366 x 768 laptop screen: it keeps within what a taskbar and the title
// bar leave, every control shows whole, and the check panel scrolls to its last row. Run on a
// display of that size (ctest's gui_small_screen); skipped on any other.
#include "app/gui/checker_app.h"
#include "app/gui/drag_drop.h"
#include "app/gui/window_size.h"
#include "tests/gui/gui_fixture.h"

namespace trv::testing {
namespace {

using SmallScreen = GuiTest;

struct Box {
  int top, bottom;
};

TEST_F(SmallScreen, WindowFitsWithEveryControlReachable) {
  if (eval("winfo screenwidth .") != "1366" || eval("winfo screenheight .") != "768")
    GTEST_SKIP() << "needs a 1366 x 768 display";
  const bool drop = gui::load_drag_and_drop(*interp);  // the drop hint row makes section 1 taller
  auto& a = make_app(drop);
  update();

  auto box = [this](const std::string& widget) {
    const int top = std::stoi(eval("winfo rooty " + widget));
    return Box{top, top + std::stoi(eval("winfo height " + widget))};
  };
  // A taskbar of 40 pixels leaves 728; the title bar takes about 30 of them.
  const Box window = box(".");
  EXPECT_LE(window.bottom - window.top + 30, 728);
  EXPECT_EQ(eval("wm minsize ."), "1060 696");

  const std::vector<std::string> controls = {
      ".main.files.row.buttons.add", ".main.files.row.buttons.clear", a.file_listbox, ".main.checks.top.all",
      a.output_dir_entry, ".main.output.row.browse", ".main.output.row.marked", a.save_config_btn,
      a.load_config_btn, a.about_btn, a.progress, a.start_btn, ".main.status", a.clean_copy_check,
      a.fixed_copy_check, a.fix_punctuation_check};
  for (const auto& widget : controls) {
    EXPECT_EQ(eval("winfo ismapped " + widget), "1") << widget;
    const Box b = box(widget);
    EXPECT_GE(b.top, window.top) << widget;
    EXPECT_LE(b.bottom, window.bottom) << widget;
    EXPECT_GT(b.bottom - b.top, 5) << widget << " is squeezed";
  }

  // The panel is lower than its rows: the bar shows, and the last rows come into view when
  // scrolled to the end, by the bar or by the mouse wheel. Before any scrolling the rows down
  // to check 9 are in view.
  const std::string view = ".main.checks.view";
  for (int n = 2; n <= 9; ++n) {
    const std::string row = a.check_panel + ".left.check" + std::to_string(n);
    EXPECT_LE(box(row).bottom, box(view).bottom) << "row " << n << " is in view";
  }
  EXPECT_EQ(eval("winfo manager .main.checks.scroll"), "pack");
  const std::string last = a.check_panel + ".left.check12";
  EXPECT_GT(box(last).bottom, box(view).bottom) << "row 12 starts hidden below the panel";
  auto at_top = [&] { return eval(view + " yview").rfind("0.0 ", 0) == 0; };
  EXPECT_TRUE(at_top());

  eval("event generate " + a.check_panel + ".left.label7 <Button-5>");
  update();
  EXPECT_FALSE(at_top()) << "the wheel scrolls the panel";

  eval(view + " yview moveto 1");
  update();
  for (const std::string& row : {last, a.check_panel + ".right.check18"}) {
    EXPECT_GE(box(row).top, box(view).top) << row;
    EXPECT_LE(box(row).bottom, box(view).bottom) << row;
  }
  eval(last + " invoke");
  EXPECT_FALSE(a.check_vars.at(12).get()) << "a scrolled-in row works";
}

TEST(WindowSize, KeepsTheDefaultWhereTheScreenHasRoom) {
  struct Case {
    int screen_width, screen_height;
    gui::WindowSize expected;
  };
  const Case cases[] = {
      {1920, 1080, {1100, 850, 1060, 800}},
      {1280, 1024, {1100, 850, 1060, 800}},
      {1366, 768, {1100, 696, 1060, 696}},
      {1280, 720, {1100, 648, 1060, 648}},
      {1024, 600, {1008, 560, 1008, 560}},
  };
  for (const auto& c : cases) {
    const auto s = gui::main_window_size(c.screen_width, c.screen_height);
    EXPECT_EQ(std::vector<int>({s.width, s.height, s.min_width, s.min_height}),
              std::vector<int>({c.expected.width, c.expected.height, c.expected.min_width, c.expected.min_height}))
        << c.screen_width << "x" << c.screen_height;
  }
}

}  // namespace
}  // namespace trv::testing
