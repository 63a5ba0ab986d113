/*
 * Tests of the checker window that CheckerApp builds on the Tk interpreter from the GuiTest
 * fixture. Each test builds the app, usually through make_app, with an optional drag-and-drop flag
 * and resource path. It then reads state back with Tcl commands through eval and compares it with
 * the expected texts, sizes, styles, bindings and variable values. Tests that query geometry call
 * update first, so that Tk has laid the window out.
 */
#include "app/gui/checker_app.h"

#include "app/gui/drag_drop.h"
#include "tests/gui/gui_fixture.h"

namespace trv::testing {
namespace {

using Main = GuiTest;

TEST_F(Main, WindowHasItsTitleSizesAndStartState) {
  auto& a = make_app();
  // Runs pending idle work so geometry is applied; without it, winfo reports the placeholder sizes
  // of an unmapped window.
  update();
  EXPECT_EQ(eval("wm title ."), "Trelvane - 墨衡 v2.5.6");
  EXPECT_EQ(eval("wm minsize ."), "1060 800");
  EXPECT_EQ(eval("winfo width ."), "1100");
  EXPECT_EQ(eval("winfo height ."), "850");
  EXPECT_EQ(eval(". cget -background"), "#EBF3FB");

  // winfo manager gives an empty string for a widget that no geometry manager handles, which is
  // how a hidden widget shows here.
  EXPECT_EQ(eval("winfo manager " + a.stop_btn), "") << "the stop button starts hidden";
  EXPECT_EQ(eval(a.stop_btn + " cget -text"), "● 中止");
  EXPECT_EQ(eval(a.start_btn + " cget -text"), "开始检查");
  EXPECT_EQ(eval(a.progress + " cget -value"), "0");
  EXPECT_EQ(eval(a.progress + " cget -maximum"), "100");
  EXPECT_EQ(a.status_var.get(), "就绪");
  EXPECT_EQ(eval(".main.status cget -text"), "就绪");
  EXPECT_EQ(eval(".main.checks.top.count cget -text"), "（共18项检查）");
  EXPECT_EQ(a.param_widgets.size(), 18u);
  EXPECT_TRUE(a.selected_files.empty());
  EXPECT_EQ(a.output_dir.get(), "");
  EXPECT_TRUE(a.var_gen_marked.get());
  EXPECT_FALSE(a.is_running);
  EXPECT_FALSE(a.should_stop);

  // Everything below the check panel is inside the window at its first size.
  for (const auto& widget : {std::string(".main.status"), a.start_btn, a.output_dir_entry}) {
    EXPECT_EQ(eval("winfo ismapped " + widget), "1") << widget;
    // The bottom edge is taken relative to the top of the window. For example, a widget at rooty
    // 900 with height 30, in a window at rooty 100, gives 830, which is within 850.
    const int bottom = std::stoi(eval("winfo rooty " + widget)) + std::stoi(eval("winfo height " + widget)) -
                       std::stoi(eval("winfo rooty .")) ;
    EXPECT_LE(bottom, 850) << widget;
  }
}

// Where no colour emoji font is installed an emoji shows as a box: no text of the window uses
// one, and at its default size the check panel shows whole, without a scroll bar.
TEST_F(Main, NoEmojiAndNoScrollBarAtTheDefaultSize) {
  auto& a = make_app();
  update();
  // Defines a recursive proc that gathers the -text of every widget that has one. catch skips
  // widgets without that option, and the proc descends through winfo children.
  eval(R"tcl(proc ::trv_test::texts {w} {
    set out {}
    if {![catch {$w cget -text} text]} { lappend out $text }
    foreach c [winfo children $w] { lappend out {*}[::trv_test::texts $c] }
    return $out
  })tcl");
  const auto texts = interp->split_list(eval("::trv_test::texts ."));
  // Requiring a floor on the count keeps an empty or shallow walk from passing the loop below with
  // nothing checked.
  ASSERT_GT(texts.size(), 50u);
  for (const auto& text : texts) {
    // Code points below U+2600, or from U+2E80 up to U+1EFFF, are accepted. This rejects the
    // symbol range U+2600..U+2E7F and everything from U+1F000 up, while CJK text passes. The ● of
    // the stop button, U+25CF, falls below U+2600.
    for (char32_t c : T(text)) EXPECT_TRUE(c < 0x2600 || (c >= 0x2E80 && c < 0x1F000)) << text;
  }
  // The scroll bar is left unmanaged at this size.
  EXPECT_EQ(eval("winfo manager .main.checks.scroll"), "");
  // The visible view is as tall as the panel asks for, so no row is clipped.
  EXPECT_EQ(eval("winfo height .main.checks.view"), eval("winfo reqheight " + a.check_panel));
}

TEST_F(Main, SectionsAndBottomBarCarryTheirTexts) {
  auto& a = make_app();
  EXPECT_EQ(eval(".main.files cget -text"), " 1. 待检文件（支持多选） ");
  EXPECT_EQ(eval(".main.checks cget -text"), " 2. 检查内容指标设置（勾选启用，取消勾选则跳过该项） ");
  EXPECT_EQ(eval(".main.output cget -text"), " 3. 检查结果输出位置 ");
  EXPECT_EQ(eval(".main.output.banner cget -text"),
            "检查报告（HTML）和标记版文档将保存在指定目录下的「检查报告」文件夹中，默认保存位置为待检文件源文件夹。");
  // The entry is tied to output_dir by the variable's name, so typing into the entry changes
  // output_dir.
  EXPECT_EQ(eval(a.output_dir_entry + " cget -textvariable"), a.output_dir.name());
  EXPECT_EQ(eval(".main.output.row.marked cget -text"), "生成标记版");
  EXPECT_EQ(eval(".main.output.row.browse cget -text"), "浏览...");
  EXPECT_EQ(eval(a.save_config_btn + " cget -text"), "保存当前配置");
  EXPECT_EQ(eval(a.load_config_btn + " cget -text"), "加载默认配置");
  EXPECT_EQ(eval(a.about_btn + " cget -text"), "关于");
  EXPECT_EQ(eval(a.file_listbox + " cget -selectmode"), "extended");
  EXPECT_EQ(eval(a.file_listbox + " cget -height"), "4");
  for (const char* b : {"add", "remove", "clear"}) {
    EXPECT_EQ(eval(std::string(".main.files.row.buttons.") + b + " cget -width"), "10");
  }
}

// Without a settings file the window shows the defaults of a record, as applied at start-up.
TEST_F(Main, OptionVariablesStartWithTheDefaultSettings) {
  auto& a = make_app();
  // Each pair points at a variable and holds the value it must start with; the chart range
  // variables start empty.
  const std::pair<const gui::TkVar*, const char*> kInitial[] = {
      {&a.var_paper, "A4"},          {&a.var_paper_other, "A4"},        {&a.var_paper_orientation, "仅允许竖向"},
      {&a.var_color, "黑色"},        {&a.var_blank, "不允许"},          {&a.var_chinese_font, "宋体"},
      {&a.var_english_font, "Times New Roman"}, {&a.var_font_size, "四号(14pt)"}, {&a.var_punctuation, "中文标点"},
      {&a.var_chart_start, ""},      {&a.var_chart_end, ""},            {&a.var_margin_top, "2.5"},
      {&a.var_margin_bottom, "2.0"}, {&a.var_margin_left, "2.0"},      {&a.var_margin_right, "2.0"},
      {&a.var_line_spacing, "其他磅数"}, {&a.var_line_spacing_custom, "30"},
  };
  for (const auto& [var, value] : kInitial) EXPECT_EQ(var->get(), value) << var->name();
  // check_vars is keyed by the check numbers 1 to 18. at throws for a missing number, which fails
  // the test.
  for (int n = 1; n <= 18; ++n) EXPECT_TRUE(a.check_vars.at(n).get()) << n;
}

TEST_F(Main, WithoutDragAndDropThereIsNoHintAndNoTarget) {
  auto& a = make_app(false);
  EXPECT_EQ(eval("winfo exists .main.files.hint"), "0");
  // bind with no event lists every sequence bound on the widget; an empty list means there are no
  // drop bindings.
  EXPECT_EQ(eval("bind " + a.file_listbox), "");
  // The main frame's only binding follows its size for the check panel; none is a drop target's.
  EXPECT_EQ(eval("bind .main"), "<Configure>");
}

TEST_F(Main, WithDragAndDropTheListAndItsSectionAreTargetsAndTheHintShows) {
  // The test is skipped rather than failed when the package cannot be loaded.
  if (!gui::load_drag_and_drop(*interp)) GTEST_SKIP() << "tkdnd is not installed";
  auto& a = make_app(true);
  for (const auto& target : {a.file_listbox, std::string(".main.files.row"), std::string(".main.files")}) {
    // Each of the list, its row and its section needs a script for both the drop event and the
    // target-types event.
    EXPECT_NE(eval("bind " + target + " <<Drop:DND_Files>>"), "") << target;
    EXPECT_NE(eval("bind " + target + " <<DropTargetTypes>>"), "") << target;
  }
  EXPECT_EQ(eval(".main.files.hint.text cget -text"), "可直接将文件拖拽到此处");
  EXPECT_EQ(eval(".main.files.hint.bulb cget -image"), "::trv::bulb_icon");
}

// On Windows the shell delivers drops to the whole window: the hint shows, with no tkdnd target.
TEST_F(Main, WithTheShellsDropTheHintShowsWithoutTargets) {
  // Builds the app directly, with drag and drop off and the third AppSetup field set. That field,
  // per the test name, stands for drops delivered by the shell.
  app = std::make_unique<gui::CheckerApp>(*interp, gui::AppSetup{source_resources(), false, true});
  EXPECT_EQ(eval(".main.files.hint.text cget -text"), "可直接将文件拖拽到此处");
  EXPECT_EQ(eval("bind " + app->file_listbox), "");
  EXPECT_EQ(eval("bind .main"), "<Configure>");
}

TEST_F(Main, MissingResourcesLeaveTheDefaultIconAndAHintWithoutBulb) {
  if (!gui::load_drag_and_drop(*interp)) GTEST_SKIP() << "tkdnd is not installed";
  // A path that does not exist leaves no images to load, so no bulb label and no window icon are
  // created.
  auto& a = make_app(true, "/nonexistent/resources");
  EXPECT_FALSE(a.bulb_icon.has_value());
  EXPECT_EQ(eval("winfo exists .main.files.hint.bulb"), "0");
  EXPECT_EQ(eval("winfo exists .main.files.hint.text"), "1");
  // lsearch returns -1 when the icon image is absent from image names.
  EXPECT_EQ(eval("lsearch [image names] ::trv::window_icon"), "-1");
}

TEST_F(Main, ChineseFontsStylesAndDialogLanguage) {
  make_app();
  // Which CJK family resolves depends on the fonts installed, so several accepted names are
  // checked.
  const std::string family = eval("font actual TrvFont9 -family");
  EXPECT_TRUE(family == "宋体" || family == "SimSun" || family == "NSimSun" || family == "AR PL UMing CN" ||
              family.find("CJK") != std::string::npos)
      << family;
  EXPECT_EQ(eval("font actual TkDefaultFont -family"), family);
  EXPECT_EQ(eval("font configure TrvFont10Bold -size"), "10");
  EXPECT_EQ(eval("font configure TrvFont10Bold -weight"), "bold");
  // msgcat lookups in the ::tk namespace give the texts of the standard dialog buttons.
  EXPECT_EQ(eval("namespace eval ::tk {::msgcat::mc OK}"), "确定");
  EXPECT_EQ(eval("namespace eval ::tk {::msgcat::mc Cancel}"), "取消");
  EXPECT_EQ(eval("ttk::style theme use"), "clam");

  // One row per style lookup; an empty state asks for the value that applies in the normal state.
  struct StyleCase {
    const char* style;
    const char* option;
    const char* state;
    const char* value;
  };
  const StyleCase kStyles[] = {
      {"Primary.TButton", "-background", "", "#1677D9"},
      {"Primary.TButton", "-background", "active", "#0D5BBF"},
      {"Primary.TButton", "-background", "pressed", "#0D5BBF"},
      {"Primary.TButton", "-background", "disabled", "#94B8E3"},
      {"Primary.TButton", "-font", "", "TrvFont10Bold"},
      {"Secondary.TButton", "-foreground", "", "#1677D9"},
      {"Secondary.TButton", "-bordercolor", "active", "#1677D9"},
      {"Secondary.TButton", "-background", "active", "#E6F0FF"},
      {"Card.TLabelframe", "-bordercolor", "", "#C8D8E8"},
      {"Card.TLabelframe.Label", "-foreground", "", "#1A365D"},
      {"Blue.TCheckbutton", "-foreground", "", "#1565c0"},
      {"Normal.TRadiobutton", "-font", "", "TrvFont9"},
      {"Normal.TEntry", "-fieldbackground", "", "white"},
      {"Normal.TCombobox", "-foreground", "", "#2D3748"},
      {"Custom.Horizontal.TProgressbar", "-background", "", "#27AE60"},
      {"Custom.Horizontal.TProgressbar", "-troughcolor", "", "#E2E8F0"},
  };
  for (const auto& c : kStyles) {
    // With a state, ttk::style lookup returns the mapped value for that state, or the configured
    // value when no map entry matches.
    EXPECT_EQ(interp->call({"ttk::style", "lookup", c.style, c.option, c.state}), c.value)
        << c.style << " " << c.option << " " << c.state;
  }
}

TEST_F(Main, ButtonCommandsCanBeAttachedFromOutside) {
  auto& a = make_app();
  int pressed = 0;
  // The callback replaces the button's command, and invoke runs it synchronously, so the count is
  // ready right after.
  a.set_button_command(a.start_btn, [&] { ++pressed; });
  eval(a.start_btn + " invoke");
  EXPECT_EQ(pressed, 1);
  // Until then the buttons of the run and of the settings do nothing.
  eval(a.save_config_btn + " invoke");
  // The status text stays at its start value, which shows the save button did nothing.
  EXPECT_EQ(a.status_var.get(), "就绪");
}

}  // namespace
}  // namespace trv::testing
