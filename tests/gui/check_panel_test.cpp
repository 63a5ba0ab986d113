/*
 * Checks the checks panel of the main window through the GUI test fixture, with a newly built app
 * for every test. The tests read row labels and descriptions, and the states of the parameter
 * widgets after select-all, select-none or one check button. They also check how the other-paper
 * list and the custom line-spacing field follow their choices, and the pixels of a ticked check
 * box in a screenshot. Two helpers serve the state tests: descendants walks a widget tree, and
 * state reduces each widget's state, read in the way its class needs, to one word.
 */
#include <algorithm>

#include "app/gui/checker_app.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/screenshot.h"

namespace trv::testing {
namespace {

// SetUp builds the app in every test, so each test starts from the panel's initial selections and
// variable values.
class Panel : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    make_app();
  }

  // Every widget inside `widget`, itself included, menus left out.
  std::vector<std::string> descendants(const std::string& widget) {
    // The list starts with the widget itself and grows depth-first; a Menu child is skipped
    // together with everything below it.
    std::vector<std::string> all{widget};
    for (const auto& child : interp->split_list(eval("winfo children " + widget))) {
      if (eval("winfo class " + child) == "Menu") continue;
      auto below = descendants(child);
      all.insert(all.end(), below.begin(), below.end());
    }
    return all;
  }

  // "disabled", "readonly" or "normal" for widgets that have a state; "" for containers.
  std::string state(const std::string& widget) {
    const std::string cls = eval("winfo class " + widget);
    // Frames and scrollbars have no state to check; their empty string is accepted by every caller
    // whatever the other widgets show.
    if (cls == "Frame" || cls == "Scrollbar") return "";
    // A ttk combobox can be readonly, which instate disabled cannot report, so its -state option
    // is read directly.
    if (cls == "TCombobox") return eval(widget + " cget -state");
    // Other themed classes, whose names begin with T (Text is excluded because it is a classic
    // widget), answer through instate, folded to disabled or normal.
    if (cls[0] == 'T' && cls != "Text") return eval(widget + " instate disabled") == "1" ? "disabled" : "normal";
    return eval(widget + " cget -state");
  }

  // Paths of the panel's two columns: the left holds rows 2 to 12 and the right the parameter
  // frames of rows 13 to 18.
  const std::string left = ".main.checks.view.panel.left";
  const std::string right = ".main.checks.view.panel.right";
};

// What the screen shows of a ticked check box: a tick (its stroke white on the blue box, the
// box's corners clear), not clam's cross; an unticked box has no blue.
TEST_F(Panel, ATickedBoxShowsATick) {
  const std::string check = ".main.checks.view.panel.r1.check";
  ASSERT_TRUE(app->check_vars.at(1).get());
  TempDir dir;
  // The whole window is saved under dir and loaded back as a photo image named after the shot, so
  // pixels are read from what was actually drawn.
  auto shot = [&](const std::string& name) {
    update();
    save_screenshot(*interp, ".", dir / (name + ".png"));
    eval("image create photo " + name + " -file {" + (dir / (name + ".png")).string() + "}");
  };
  // The first pixel of the box's blue inside the check button, scanning row by row.
  auto find_blue = [&](const std::string& image) {
    interp->set_var("::image", gui::TclObj(image));
    interp->set_var("::check", gui::TclObj(check));
    // The button's screen coordinates minus the root window's give its place in the image; the
    // scan goes row by row and stops at the first pixel with exactly that RGB value, or returns an
    // empty string.
    return eval(R"tcl(
      set x0 [expr {[winfo rootx $::check] - [winfo rootx .]}]
      set y0 [expr {[winfo rooty $::check] - [winfo rooty .]}]
      set found {}
      for {set y $y0} {$y < $y0 + [winfo height $::check] && $found eq {}} {incr y} {
        for {set x $x0} {$x < $x0 + [winfo width $::check]} {incr x} {
          if {[$::image get $x $y] eq {22 119 217}} { set found [list $x $y]; break }
        }
      }
      set found
    )tcl");
  };
  shot("ticked");
  const auto corner = interp->split_list(find_blue("ticked"));
  ASSERT_EQ(corner.size(), 2u) << "no blue box";
  const int bx = std::stoi(corner[0]), by = std::stoi(corner[1]);
  auto pixel = [&](int dx, int dy) {
    return eval("ticked get " + std::to_string(bx + dx) + " " + std::to_string(by + dy));
  };
  // These offsets from the box's first blue pixel lie on the tick's stroke and must be white.
  for (auto [dx, dy] : {std::pair{3, 6}, {6, 9}, {8, 7}, {11, 4}}) EXPECT_EQ(pixel(dx, dy), "255 255 255") << dx << "," << dy;
  // Where a cross would draw its arms the box stays blue.
  for (auto [dx, dy] : {std::pair{3, 3}, {11, 11}, {3, 11}}) EXPECT_EQ(pixel(dx, dy), "22 119 217") << dx << "," << dy;

  // Invoking unticks check 1, and the new screenshot must hold no blue anywhere inside the button.
  eval(check + " invoke");
  shot("unticked");
  EXPECT_EQ(find_blue("unticked"), "");
}

TEST_F(Panel, RowsCarryTheirLabelsAndDescriptions) {
  EXPECT_EQ(eval(".main.checks.view.panel.r1.label cget -text"), "1. 敏感词检查");
  EXPECT_EQ(eval(".main.checks.view.panel.r1.params.label cget -text"), "敏感词（空格或分号分隔）：");
  EXPECT_EQ(eval(app->sensitive_text + " cget -height"), "2");
  EXPECT_EQ(eval(app->sensitive_text + " cget -width"), "50");
  EXPECT_EQ(eval(left + ".label6 cget -text"), "6. 中文标题/正文字体");
  EXPECT_EQ(eval(left + ".label11 cget -text"), "11. 页边距检查(cm)");
  EXPECT_EQ(eval(left + ".label12 cget -text"), "12. 行距检查");
  EXPECT_EQ(eval(right + ".params13.name cget -text"), "13. 附加格式检查");
  EXPECT_EQ(eval(right + ".params17.description cget -text"), "默认全文检查（一、/1、/1.1，禁止其他编码形式）");
  EXPECT_EQ(eval(right + ".params18.description cget -wraplength"), "260");
  EXPECT_EQ(eval("dict get [grid info " + left + ".params12] -row"), "10");
  EXPECT_EQ(eval("dict get [grid info " + right + ".params18] -row"), "5");
  EXPECT_EQ(eval(app->param_widgets.at(8) + ".size cget -values"),
            "初号(42pt) 小初(36pt) 一号(26pt) 小一(24pt) 二号(22pt) 小二(18pt) 三号(16pt) 小三(15pt) 四号(14pt) "
            "小四(12pt) 五号(10.5pt) 小五(9pt)");
  EXPECT_EQ(eval(app->param_widgets.at(12) + ".spacing cget -values"), "单倍 1.15倍 1.5倍 2倍 其他磅数");
  EXPECT_EQ(eval(*app->paper_other_combo + " cget -values"), "A3 A4 A5 B4 B5 Letter Legal");
}

TEST_F(Panel, SelectNoneGreysEveryParameterButNotCheckButtonsOrRowNames) {
  // After select-none, every descendant of each parameter frame must be stateless or disabled,
  // while the row labels and check buttons below stay normal so that a check can be turned on
  // again.
  eval(".main.checks.top.none invoke");
  for (int n = 1; n <= 18; ++n) {
    EXPECT_FALSE(app->check_vars.at(n).get());
    for (const auto& w : descendants(app->param_widgets.at(n))) {
      const std::string s = state(w);
      EXPECT_TRUE(s.empty() || s == "disabled") << w << " is " << s;
    }
  }
  for (int n = 2; n <= 12; ++n) {
    EXPECT_EQ(state(left + ".label" + std::to_string(n)), "normal");
    EXPECT_EQ(state(left + ".check" + std::to_string(n)), "normal");
  }
  EXPECT_EQ(state(".main.checks.view.panel.r1.label"), "normal");
  // Row 15's description is greyed along with its parameters, unlike the row names.
  EXPECT_EQ(state(right + ".params15.description"), "disabled");

  // The disabled sensitive-word field takes no typing.
  eval(app->sensitive_text + " insert end 甲公司");
  // end-1c leaves out the newline a Tk text always keeps at its end, so an empty field reads as an
  // empty string.
  EXPECT_EQ(eval(app->sensitive_text + " get 1.0 end-1c"), "");

  eval(".main.checks.top.all invoke");
  for (int n = 1; n <= 18; ++n) {
    EXPECT_TRUE(app->check_vars.at(n).get());
    for (const auto& w : descendants(app->param_widgets.at(n))) {
      const std::string s = state(w);
      // The other-paper list follows the paper choice as well, so with A4 chosen it stays disabled
      // even though its check is on.
      if (w == *app->paper_other_combo) {
        EXPECT_EQ(s, "disabled") << "A4 is chosen";
      } else if (eval("winfo class " + w) == "TCombobox") {
        // Comboboxes return to readonly, not normal, so a value can only be picked from the list.
        EXPECT_EQ(s, "readonly") << w;
      } else {
        EXPECT_TRUE(s.empty() || s == "normal") << w << " is " << s;
      }
    }
  }
}

TEST_F(Panel, ClickingACheckButtonGreysItsRowAlone) {
  eval(left + ".check7 invoke");
  EXPECT_FALSE(app->check_vars.at(7).get());
  EXPECT_EQ(state(app->param_widgets.at(7) + ".font"), "disabled");
  // Only row 7 greys; row 6's font combobox keeps readonly, which shows that the toggle reaches
  // its own row alone.
  EXPECT_EQ(state(app->param_widgets.at(6) + ".font"), "readonly");
  eval(left + ".check7 invoke");
  EXPECT_EQ(state(app->param_widgets.at(7) + ".font"), "readonly");
}

TEST_F(Panel, OtherPaperListFollowsThePaperChoiceAndKeepsItsValue) {
  const std::string combo = *app->paper_other_combo;
  const std::string params = app->param_widgets.at(2);
  EXPECT_EQ(state(combo), "disabled");
  // Choosing the other option makes the list readonly; going back to A4 disables it again but
  // keeps the B5 already chosen.
  eval(params + ".other invoke");
  EXPECT_EQ(app->var_paper.get(), "允许其他");
  EXPECT_EQ(state(combo), "readonly");
  app->var_paper_other.set("B5");
  eval(params + ".a4 invoke");
  EXPECT_EQ(state(combo), "disabled");
  EXPECT_EQ(app->var_paper_other.get(), "B5");

  // Switching check 2 off and on with A4 chosen leaves the list disabled.
  eval(left + ".check2 invoke");
  eval(left + ".check2 invoke");
  EXPECT_EQ(state(combo), "disabled");
  // With "允许其他" chosen it comes back read-only.
  eval(params + ".other invoke");
  eval(left + ".check2 invoke");
  EXPECT_EQ(state(combo), "disabled");
  eval(left + ".check2 invoke");
  EXPECT_EQ(state(combo), "readonly");
}

TEST_F(Panel, CustomLineSpacingShowsOnlyForOtherPoints) {
  const std::string frame = *app->line_spacing_custom_frame;
  const std::string combo = app->param_widgets.at(12) + ".spacing";
  app->var_line_spacing.set("1.5倍");
  // Setting the variable fires no binding, so the test raises <<ComboboxSelected>> itself, as a
  // user's pick would.
  eval("event generate " + combo + " <<ComboboxSelected>>");
  // The frame itself stays packed; while hidden it simply has no packed children.
  EXPECT_EQ(eval("winfo manager " + frame), "pack");
  EXPECT_EQ(eval("pack slaves " + frame), "") << "hidden while 1.5倍 is chosen";

  app->var_line_spacing.set("其他磅数");
  eval("event generate " + combo + " <<ComboboxSelected>>");
  EXPECT_EQ(eval("pack slaves " + frame), frame + ".points " + frame + ".unit");
  // The points entry starts at 30, with the unit label beside it.
  EXPECT_EQ(eval(frame + ".points get"), "30");
  EXPECT_EQ(eval(frame + ".unit cget -text"), "磅");

  // A typed 28 must survive hiding and showing again; calling toggle_line_spacing_custom directly
  // must not reset it to 30.
  app->var_line_spacing_custom.set("28");
  app->var_line_spacing.set("1.5倍");
  eval("event generate " + combo + " <<ComboboxSelected>>");
  EXPECT_EQ(eval("pack slaves " + frame), "");
  app->var_line_spacing.set("其他磅数");
  app->toggle_line_spacing_custom();
  EXPECT_EQ(eval(frame + ".points get"), "28");
}

TEST_F(Panel, EntriesAcceptAnyText) {
  // The top-margin entry writes straight into var_margin_top, and non-numeric text is kept
  // unchanged rather than refused as it is typed.
  const std::string top = app->param_widgets.at(11) + ".top";
  eval(top + " delete 0 end");
  eval(top + " insert 0 abc");
  EXPECT_EQ(app->var_margin_top.get(), "abc");
}

}  // namespace
}  // namespace trv::testing
