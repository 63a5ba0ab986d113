/*
 * Checks the right-click edit menu that each text field and entry of the main window carries: its
 * items, where it pops up, and what each item does to the field, the clipboard and the field's
 * variable. The fixture replaces tk_popup with a recording proc, so the pop-up test reads the
 * recorded call instead of a shown menu. item() invokes an entry by its label, so it runs the same
 * command a click on that entry would.
 */
#include "app/gui/edit_menu.h"

#include "tests/gui/gui_fixture.h"

namespace trv::testing {
namespace {

class EditMenu : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    make_app();
    update();
  }
  // A menu index given as text is matched against the labels, so an entry is found by its label
  // and not by its position. The labels are passed unquoted, which works only because they contain
  // no spaces.
  void item(const std::string& field, const std::string& label) {
    const std::string menu = field + ".edit_menu";
    eval(menu + " invoke [" + menu + " index " + label + "]");
  }
  // Entry 11 of param_widgets is the frame of the four margin entries. Its .top entry drives
  // var_margin_top, which starts at 2.5 as the tests below show.
  std::string margin() { return app->param_widgets.at(11) + ".top"; }
};

TEST_F(EditMenu, EveryTextFieldHasTheMenuWithItsItems) {
  std::vector<std::string> fields{app->sensitive_text, app->output_dir_entry};
  // Entry 10 of param_widgets holds the start and end fields.
  for (const char* e : {".start", ".end"}) fields.push_back(app->param_widgets.at(10) + e);
  for (const char* e : {".top", ".bottom", ".left", ".right"}) fields.push_back(app->param_widgets.at(11) + e);
  fields.push_back(*app->line_spacing_custom_frame + ".points");
  for (const auto& field : fields) {
    const std::string menu = field + ".edit_menu";
    ASSERT_EQ(eval("winfo exists " + menu), "1") << field;
    EXPECT_EQ(eval(menu + " cget -tearoff"), "0");
    std::string items;
    // The menu has seven entries, 0 to 6. Separators are written as |, so the expected string
    // shows the three groups: undo; cut, copy and paste; select all.
    for (int i = 0; i <= 6; ++i) {
      const std::string type = eval(menu + " type " + std::to_string(i));
      items += type == "separator" ? "|" : eval(menu + " entrycget " + std::to_string(i) + " -label");
    }
    EXPECT_EQ(items, "撤销|剪切复制粘贴|全选") << field;
  }
}

TEST_F(EditMenu, RightButtonPopsUpAtThePointerAndGoesNoFurther) {
  // A binding on the toplevel, which is in every widget's bindtags, shows whether the press went
  // past the field's own binding.
  eval("bind . <Button-3> {set ::toplevel_saw_press 1}");
  eval("event generate " + margin() + " <Button-3> -x 3 -y 4");
  const auto recorded = calls();
  ASSERT_EQ(recorded.size(), 1u);
  // The menu pops up at the widget's root corner plus the event offset: rootx 40 with -x 3 gives
  // 43.
  EXPECT_EQ(recorded[0], (std::vector<std::string>{"tk_popup", margin() + ".edit_menu",
                                                   std::to_string(std::stoi(eval("winfo rootx " + margin())) + 3),
                                                   std::to_string(std::stoi(eval("winfo rooty " + margin())) + 4)}));
  EXPECT_FALSE(interp->get_var("::toplevel_saw_press").has_value());
}

TEST_F(EditMenu, SelectAllAndCopyPutTheWholeTextOnTheClipboard) {
  // The text holds a newline and a space, so the check fails if only the first line or first word
  // reaches the clipboard.
  eval(app->sensitive_text + " insert 1.0 {甲公司；乙公司\n丙 公司}");
  item(app->sensitive_text, "全选");
  item(app->sensitive_text, "复制");
  EXPECT_EQ(eval("clipboard get"), "甲公司；乙公司\n丙 公司");

  // Cut after select-all empties the field, and paste then restores the whole text from the
  // clipboard.
  item(app->sensitive_text, "剪切");
  EXPECT_EQ(eval(app->sensitive_text + " get 1.0 end-1c"), "");
  item(app->sensitive_text, "粘贴");
  EXPECT_EQ(eval(app->sensitive_text + " get 1.0 end-1c"), "甲公司；乙公司\n丙 公司");
}

TEST_F(EditMenu, ControlASelectsTheWholeText) {
  eval(app->sensitive_text + " insert 1.0 {甲公司\n乙公司}");
  app->output_dir.set("/标书/输出");
  // Both letter cases are tested, since Shift or Caps Lock turns Control-a into Control-A.
  const std::vector<std::string> keys = {"<Control-a>", "<Control-A>"};
  for (const auto& key : keys) {
    // The old selection is cleared first, so the check sees only the key's effect.
    eval(app->sensitive_text + " tag remove sel 1.0 end");
    eval("focus -force " + app->sensitive_text);
    eval("event generate " + app->sensitive_text + " " + key);
    EXPECT_EQ(eval(app->sensitive_text + " get sel.first sel.last"), "甲公司\n乙公司") << key;

    eval(app->output_dir_entry + " selection clear");
    eval("focus -force " + app->output_dir_entry);
    eval("event generate " + app->output_dir_entry + " " + key);
    ASSERT_EQ(eval(app->output_dir_entry + " selection present"), "1") << key;
    EXPECT_EQ(eval(app->output_dir_entry + " index sel.first"), "0");
    // The selection must run from index 0 to the entry's end, which is the whole path.
    EXPECT_EQ(eval(app->output_dir_entry + " index sel.last"), eval(app->output_dir_entry + " index end"));
  }
  eval("focus -force " + margin());
  eval("event generate " + margin() + " <Control-a>");
  // The margin entries are themed entries. They must answer the same key.
  EXPECT_EQ(eval(margin() + " selection present"), "1") << "the themed entries too";
}

TEST_F(EditMenu, PasteInsertsAtTheCursorOfAnEntry) {
  interp->call({"clipboard", "clear"});
  interp->call({"clipboard", "append", "3.5"});
  // The margin starts at 2.5. With the cursor at the end, pasting 3.5 appends it and gives 2.53.5.
  eval(margin() + " icursor end");
  item(margin(), "粘贴");
  EXPECT_EQ(app->var_margin_top.get(), "2.53.5");
  item(margin(), "全选");
  item(margin(), "粘贴");
  EXPECT_EQ(app->var_margin_top.get(), "3.5") << "the selection is replaced";
}

TEST_F(EditMenu, UndoActsOnTheTextFieldOnly) {
  eval(app->sensitive_text + " insert end 甲公司");
  // edit separator closes the undo group, so one undo removes exactly this insertion.
  eval(app->sensitive_text + " edit separator");
  item(app->sensitive_text, "撤销");
  EXPECT_EQ(eval(app->sensitive_text + " get 1.0 end-1c"), "");
  // A second undo with nothing left must not raise an error.
  item(app->sensitive_text, "撤销");  // nothing left to undo

  eval(margin() + " insert end 9");
  // The undo item has no effect on an entry: the typed 9 stays and the value is 2.59.
  item(margin(), "撤销");
  EXPECT_EQ(app->var_margin_top.get(), "2.59");
}

TEST_F(EditMenu, CutAndPasteChangeNothingInADisabledField) {
  eval(app->sensitive_text + " insert end 甲公司");
  // Invoking .main.checks.top.none leaves both fields disabled, as the unchanged values below
  // show.
  eval(".main.checks.top.none invoke");
  interp->call({"clipboard", "clear"});
  interp->call({"clipboard", "append", "乙"});
  item(app->sensitive_text, "全选");
  item(app->sensitive_text, "剪切");
  item(app->sensitive_text, "粘贴");
  EXPECT_EQ(eval(app->sensitive_text + " get 1.0 end-1c"), "甲公司");
  item(margin(), "全选");
  item(margin(), "剪切");
  item(margin(), "粘贴");
  EXPECT_EQ(app->var_margin_top.get(), "2.5");
}

}  // namespace
}  // namespace trv::testing
