/*
 * Drives the built checker window to test the mapping between its options widgets and CheckConfig.
 * collect_config reads each variable with the parsing rules, and apply_config sets the variables
 * and the enabled or greyed state of widgets. The load, save and start buttons go through the
 * settings file under the fixture's home folder. Message boxes are recorded instead of shown and
 * read back with calls() and option(). ::trv_test::calls is cleared before a press that must
 * produce exactly one box.
 */
#include <fstream>

#include "app/core/config.h"
#include "app/gui/checker_app.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/docx_builder.h"

namespace trv::testing {
namespace {

using Strings = std::vector<std::string>;

class Options : public GuiTest {
 protected:
  // The folder is created first because an ofstream does not create directories; binary mode
  // writes the JSON bytes unchanged.
  void write_settings(const std::string& json) {
    std::filesystem::create_directories(settings_file().parent_path());
    std::ofstream(settings_file(), std::ios::binary) << json;
  }
  // end-1c leaves out the newline a Tk text widget always keeps at its end.
  std::string words_field() { return eval(app->sensitive_text + " get 1.0 end-1c"); }
  void set_words_field(const std::string& text) {
    // Deleting from 1.0 to end first makes the insert replace the field instead of adding to it.
    interp->call({app->sensitive_text, "delete", "1.0", "end"});
    interp->call({app->sensitive_text, "insert", "1.0", text});
  }
  std::set<int> ticked() {
    std::set<int> on;
    for (const auto& [n, var] : app->check_vars)
      if (var.get()) on.insert(n);
    return on;
  }
  Strings words(const CheckConfig& config) {
    Strings out;
    for (const auto& w : config.sensitive_words) out.push_back(to_utf8(w));
    return out;
  }
  std::string message_of(const std::vector<std::string>& call) { return option(call, "-message"); }
};

TEST_F(Options, GatheringReadsEveryWidgetWithItsParsingRules) {
  auto& a = make_app();
  // The checks start ticked, so these invokes switch 5 and 16 off.
  eval(".main.checks.view.panel.left.check5 invoke");
  eval(".main.checks.view.panel.right.check16 invoke");
  set_words_field(" 甲公司；乙公司  丙公司;;丁 \n");
  a.var_paper.set("允许其他");
  a.var_paper_other.set("B5");
  a.var_paper_orientation.set("允许存在横向");
  a.var_color.set("允许其他颜色");
  a.var_blank.set("允许");
  a.var_chinese_font.set("仿宋");
  a.var_english_font.set("Arial");
  a.var_font_size.set("五号(10.5pt)");
  a.var_punctuation.set("允许其他");
  // "５" is read as 5, while "3.0" is no whole number and becomes page 0.
  a.var_chart_start.set("５");
  a.var_chart_end.set("3.0");
  // Unreadable margins fall back per side: top to 2.5, and left to 2.0 as the checks below expect;
  // "-1" is kept.
  a.var_margin_top.set("abc");
  a.var_margin_bottom.set("1.8 ");
  a.var_margin_left.set("abc");
  a.var_margin_right.set("-1");
  a.var_line_spacing.set("其他磅数");
  a.var_line_spacing_custom.set("28");

  const CheckConfig c = a.collect_config();
  std::set<int> expected = all_checks();
  expected.erase(5);
  expected.erase(16);
  EXPECT_EQ(c.enabled_checks, expected);
  EXPECT_EQ(words(c), (Strings{"甲公司", "乙公司", "丙公司", "丁"}));
  EXPECT_EQ(c.paper_size, "B5");
  EXPECT_EQ(c.paper_orientation, "允许存在横向");
  EXPECT_EQ(c.text_color, "允许其他颜色");
  EXPECT_EQ(c.blank_page, "允许");
  EXPECT_EQ(c.chinese_font, "仿宋");
  EXPECT_EQ(c.english_font, "Arial");
  EXPECT_EQ(c.font_size, 10.5);
  EXPECT_EQ(c.punctuation, "允许其他");
  EXPECT_EQ(c.chart_start_page, 5);
  EXPECT_EQ(c.chart_end_page, 0);
  EXPECT_EQ(c.margin_top, 2.5);
  EXPECT_EQ(c.margin_bottom, 1.8);
  EXPECT_EQ(c.margin_left, 2.0);
  EXPECT_EQ(c.margin_right, -1.0);
  EXPECT_EQ(c.line_spacing, "28.0磅");

  // "A4" in the other-size list and "A4" chosen both gather "A4"; a multiple is its own text.
  a.var_paper_other.set("A4");
  a.var_line_spacing.set("1.15倍");
  // A blank start page gathers as 0.
  a.var_chart_start.set(" ");
  set_words_field("甲公司\n乙公司\n");
  // The "none" button switches every check off, giving an empty enabled_checks.
  eval(".main.checks.top.none invoke");
  const CheckConfig d = a.collect_config();
  EXPECT_EQ(d.paper_size, "A4");
  EXPECT_EQ(d.line_spacing, "1.15倍");
  EXPECT_EQ(d.chart_start_page, 0);
  EXPECT_EQ(words(d), (Strings{"甲公司\n乙公司"}));
  EXPECT_TRUE(d.enabled_checks.empty());
}

TEST_F(Options, ApplyingSetsEveryWidgetAndGatheringGivesTheRecordBack) {
  auto& a = make_app();
  CheckConfig c;
  c.enabled_checks = {1, 2, 18};
  c.sensitive_words = {T("甲公司"), T("乙 公司")};
  c.paper_size = "B5";
  c.paper_orientation = "允许存在横向";
  c.text_color = "允许其他颜色";
  c.blank_page = "允许";
  c.chinese_font = "楷体";
  c.english_font = "Calibri";
  c.font_size = 10.5;
  c.punctuation = "允许其他";
  c.chart_start_page = 0;
  c.chart_end_page = 7;
  c.margin_top = 2.5;
  c.margin_bottom = 2.0;
  c.margin_left = 3.17;
  c.margin_right = 2.0;
  c.line_spacing = "28.0磅";
  a.apply_config(c);

  EXPECT_EQ(ticked(), (std::set<int>{1, 2, 18}));
  EXPECT_EQ(words_field(), "甲公司 乙 公司");
  EXPECT_EQ(a.var_paper.get(), "允许其他");
  EXPECT_EQ(a.var_paper_other.get(), "B5");
  // B5 is no choice of its own, so it selects "允许其他", puts B5 in the other-size list and enables
  // that list read-only.
  EXPECT_EQ(eval(*a.paper_other_combo + " cget -state"), "readonly");
  EXPECT_EQ(a.var_font_size.get(), "五号(10.5pt)");
  EXPECT_EQ(a.var_chart_start.get(), "");
  EXPECT_EQ(a.var_chart_end.get(), "7");
  EXPECT_EQ(a.var_margin_top.get(), "2.5");
  EXPECT_EQ(a.var_margin_bottom.get(), "2.0");
  EXPECT_EQ(a.var_margin_left.get(), "3.17");
  EXPECT_EQ(a.var_line_spacing.get(), "其他磅数");
  EXPECT_EQ(a.var_line_spacing_custom.get(), "28.0");
  const std::string custom = *a.line_spacing_custom_frame;
  // The points entry and its unit are packed only while the custom choice is selected.
  EXPECT_EQ(eval("pack slaves " + custom), custom + ".points " + custom + ".unit");
  // Rows switched off are greyed by the last of the three follow-ups.
  EXPECT_EQ(eval(a.param_widgets.at(5) + ".no instate disabled"), "1");
  EXPECT_EQ(eval(a.param_widgets.at(2) + ".a4 instate disabled"), "0");

  CheckConfig back = a.collect_config();
  // The words are split again at the space inside the second one.
  EXPECT_EQ(words(back), (Strings{"甲公司", "乙", "公司"}));
  // Only the words differ after the round trip, so with the original words put back the two
  // records must compare equal.
  back.sensitive_words = c.sensitive_words;
  EXPECT_EQ(back, c);
}

TEST_F(Options, ApplyingFontSizesLineSpacingsAndUnknownTexts) {
  auto& a = make_app();
  CheckConfig c;
  c.font_size = 14.0;
  c.line_spacing = "2倍";
  c.chinese_font = "方正仿宋";
  c.text_color = "红色";
  // Set before applying, to show that applying a multiple leaves the custom text alone.
  a.var_line_spacing_custom.set("33");
  a.apply_config(c);
  EXPECT_EQ(a.var_font_size.get(), "四号(14pt)");
  EXPECT_EQ(a.collect_config().font_size, 14.0);
  EXPECT_EQ(a.var_line_spacing.get(), "2倍");
  EXPECT_EQ(a.var_line_spacing_custom.get(), "33") << "the custom entry keeps its text";
  EXPECT_EQ(eval("pack slaves " + *a.line_spacing_custom_frame), "");
  EXPECT_EQ(a.var_chinese_font.get(), "方正仿宋");
  // A font the list does not offer is still written into the font box.
  EXPECT_EQ(eval(a.param_widgets.at(6) + ".font get"), "方正仿宋");
  EXPECT_EQ(a.var_color.get(), "红色");
  // A colour label the window does not offer selects neither radio button.
  for (const char* radio : {".black", ".other"}) {
    EXPECT_EQ(eval(a.param_widgets.at(4) + radio + " instate selected"), "0") << radio;
  }

  c.font_size = 11.0;
  c.line_spacing = "3倍";
  c.paper_size = "A4";
  a.var_paper_other.set("Letter");
  a.apply_config(c);
  // 11.0 is not in the list but is shown with its own number.
  EXPECT_EQ(a.var_font_size.get(), "四号(11pt)");
  // "3倍" is not offered, so the choice falls back to "1.5倍".
  EXPECT_EQ(a.var_line_spacing.get(), "1.5倍");
  EXPECT_EQ(a.var_paper.get(), "A4");
  EXPECT_EQ(a.var_paper_other.get(), "Letter") << "the other-size list keeps its text";
  // Choosing A4 greys the other-size list.
  EXPECT_EQ(eval(*a.paper_other_combo + " cget -state"), "disabled");
}

struct SavedChecks {
  const char* json;
  std::set<int> shown;
};

TEST_F(Options, LoadingRenumbersCheckSetsOfTheOlderLayout) {
  std::set<int> all = all_checks();
  const SavedChecks kCases[] = {
      {"[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17]", all},
      {"[1,2,4,5]", {1, 2, 3, 5, 6}},
      {"[]", {}},
      {"[18,3]", {3, 18}},
  };
  auto& a = make_app();
  for (const auto& c : kCases) {
    // Each case rewrites the file with only enabled_checks and presses load, so the ticks show the
    // renumbered set.
    write_settings(std::string("{\"enabled_checks\": ") + c.json + "}");
    eval(a.load_config_btn + " invoke");
    EXPECT_EQ(ticked(), c.shown) << c.json;
  }
  // Every check off greys every row.
  EXPECT_EQ(eval(a.sensitive_text + " cget -state"), "disabled");
  EXPECT_TRUE(calls().empty()) << "loading shows no message";
}

TEST_F(Options, LoadingWhileCheckOneIsOffStillReplacesTheWords) {
  auto& a = make_app();
  // Switching check 1 off greys the words field; loading must still write the saved words into it.
  eval(".main.checks.view.panel.r1.check invoke");
  ASSERT_EQ(eval(a.sensitive_text + " cget -state"), "disabled");
  write_settings(R"({"enabled_checks": [2, 18], "sensitive_words": ["甲公司", "乙公司"]})");
  eval(a.load_config_btn + " invoke");
  EXPECT_EQ(words_field(), "甲公司 乙公司");
  EXPECT_EQ(eval(a.sensitive_text + " cget -state"), "disabled");
}

TEST_F(Options, SavedSettingsAreAppliedAtStartUp) {
  write_settings(R"({"sensitive_words": ["某某集团"], "font_size": 12.0, "paper_size": "B5",
                     "line_spacing": "1.5倍", "chart_start_page": 3, "margin_top": 3.0})");
  // The file is written before make_app, so it is read while the window is built. Without
  // enabled_checks, every check stays ticked.
  auto& a = make_app();
  EXPECT_EQ(words_field(), "某某集团");
  EXPECT_EQ(a.var_font_size.get(), "小四(12pt)");
  EXPECT_EQ(a.var_paper.get(), "允许其他");
  EXPECT_EQ(a.var_paper_other.get(), "B5");
  EXPECT_EQ(a.var_line_spacing.get(), "1.5倍");
  EXPECT_EQ(a.var_chart_start.get(), "3");
  EXPECT_EQ(a.var_margin_top.get(), "3.0");
  EXPECT_EQ(ticked(), all_checks());
}

// A settings file that cannot be read gives the defaults, but is first kept beside itself, so
// that the next save cannot overwrite it; the status line says so, without a dialog, once.
TEST_F(Options, ABrokenSettingsFileIsKeptAsideAndTheDefaultsAreUsed) {
  // The text is cut off inside a key, so it is no valid JSON.
  const std::string broken = R"({"sensitive_words": ["某某集团"], "font_size": 12.0, "paper_si)";
  write_settings(broken);
  auto& a = make_app();
  EXPECT_EQ(words_field(), "");
  EXPECT_EQ(a.var_font_size.get(), "四号(14pt)");
  EXPECT_EQ(a.var_paper.get(), "A4");
  EXPECT_TRUE(calls().empty());

  std::vector<std::filesystem::path> kept;
  for (const auto& e : std::filesystem::directory_iterator(settings_file().parent_path())) kept.push_back(e.path());
  // One entry means the broken file was renamed and no new settings file was written at start.
  ASSERT_EQ(kept.size(), 1u);
  // rfind from position 0 tests for a prefix; the renamed name must start with the old name and
  // "broken-".
  EXPECT_EQ(kept[0].filename().u8string().rfind("default_config.json.broken-", 0), 0u);
  EXPECT_EQ(read_file(kept[0]), broken);
  EXPECT_EQ(a.status_var.get(), "设置文件无法读取，已改名保存为 " + kept[0].filename().u8string() + "，当前使用默认配置");

  eval(a.save_config_btn + " invoke");
  // Saving writes the settings file under its usual name, leaving the renamed copy as it was.
  EXPECT_EQ(read_file(kept[0]), broken);
  a.status_var.set("就绪");
  eval(a.load_config_btn + " invoke");
  // Loading again finds the valid saved file, so the broken-file notice is not repeated.
  EXPECT_EQ(a.status_var.get(), "就绪") << "said once";
}

TEST_F(Options, SavingWritesTheSettingsFileThatLoadingReadsBack) {
  auto& a = make_app();
  set_words_field("甲公司；乙公司");
  a.var_font_size.set("五号(10.5pt)");
  a.var_line_spacing.set("其他磅数");
  a.var_line_spacing_custom.set("28");
  eval(".main.checks.view.panel.left.check3 invoke");
  eval(a.save_config_btn + " invoke");

  ASSERT_EQ(calls().size(), 1u);
  const auto call = calls()[0];
  EXPECT_EQ(call[0], "tk_messageBox");
  EXPECT_EQ(option(call, "-title"), "提示");
  EXPECT_EQ(option(call, "-icon"), "info");
  EXPECT_EQ(message_of(call), "当前配置已保存为默认配置。");

  // load_config reads back exactly what the window gathers, and the raw text holds the spacing
  // with its decimal and unit.
  const CheckConfig saved = load_config(settings_file());
  EXPECT_EQ(saved, a.collect_config());
  EXPECT_EQ(saved.line_spacing, "28.0磅");
  EXPECT_NE(read_file(settings_file()).find("\"line_spacing\": \"28.0磅\""), std::string::npos);

  // Changes in the window are replaced by the saved settings.
  set_words_field("别的词");
  a.var_font_size.set("小五(9pt)");
  eval(".main.checks.top.all invoke");
  eval(a.load_config_btn + " invoke");
  // Load replaces the typed words, the font size and the ticks made after saving.
  EXPECT_EQ(words_field(), "甲公司 乙公司");
  EXPECT_EQ(a.var_font_size.get(), "五号(10.5pt)");
  EXPECT_FALSE(a.check_vars.at(3).get());
}

TEST_F(Options, AFailedSaveShowsTheErrorAndChangesNothing) {
  auto& a = make_app();
  // The settings folder cannot be made where a file of its name stands.
  { std::ofstream(home->path() / ".trelvane") << "x"; }
  a.var_font_size.set("五号(10.5pt)");
  eval(a.save_config_btn + " invoke");
  ASSERT_EQ(calls().size(), 1u);
  const auto call = calls()[0];
  EXPECT_EQ(option(call, "-title"), "错误");
  EXPECT_EQ(option(call, "-icon"), "error");
  // The message starts with the fixed prefix and, as the next line requires, goes on with the
  // error's text.
  EXPECT_EQ(message_of(call).rfind("保存配置失败：", 0), 0u) << message_of(call);
  EXPECT_GT(message_of(call).size(), std::string("保存配置失败：").size());
  EXPECT_EQ(a.var_font_size.get(), "五号(10.5pt)");
  // The file blocking the folder is left untouched.
  EXPECT_EQ(read_file(home->path() / ".trelvane"), "x");
}

// A number typed so that it cannot be read refuses the start and the save, naming the field and
// the text; a switched-off check's fields do not matter.
TEST_F(Options, AnUnreadableTypedNumberRefusesStartAndSave) {
  auto& a = make_app();
  a.selected_files = {write_docx(*home / "a.docx", p(r("正文"))).u8string()};
  struct Case {
    gui::TkVar* var;
    const char* text;
    const char* message;
  };
  // The custom choice is selected so the points entry is read and can refuse.
  a.var_line_spacing.set("其他磅数");
  const Case cases[] = {
      {&a.var_margin_top, "abc3.0", "页边距（上）填写的「abc3.0」不是有效的数字，请改正后再开始检查。"},
      {&a.var_margin_right, "", "页边距（右）填写的「」不是有效的数字，请改正后再开始检查。"},
      {&a.var_line_spacing_custom, "磅", "行距检查的磅数填写的「磅」不是有效的数字，请改正后再开始检查。"},
      {&a.var_chart_end, "3.0", "图表位置检查的结束页填写的「3.0」不是有效的页码（应为整数，或留空），请改正后再开始检查。"},
  };
  for (const auto& c : cases) {
    // Each case puts the field back afterwards, so only one unreadable value is present at a time.
    const std::string before = c.var->get();
    c.var->set(c.text);
    eval("set ::trv_test::calls {}");
    eval(a.start_btn + " invoke");
    ASSERT_EQ(calls().size(), 1u) << c.text;
    EXPECT_EQ(option(calls()[0], "-title"), "提示");
    EXPECT_EQ(message_of(calls()[0]), c.message);
    // A refused start leaves is_running false.
    EXPECT_FALSE(a.is_running);
    c.var->set(before);
  }

  // Saving is refused the same way and writes nothing.
  a.var_margin_left.set("二");
  eval("set ::trv_test::calls {}");
  eval(a.save_config_btn + " invoke");
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(message_of(calls()[0]), "页边距（左）填写的「二」不是有效的数字，请改正后再保存。");
  // A refused save writes no settings file.
  EXPECT_FALSE(std::filesystem::exists(settings_file()));

  // With the margin check off, its fields are not looked at; full-width digits and an empty
  // chart page are values.
  eval(".main.checks.view.panel.left.check11 invoke");
  a.var_line_spacing_custom.set("２８");
  a.var_chart_start.set("");
  eval("set ::trv_test::calls {}");
  eval(a.save_config_btn + " invoke");
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(message_of(calls()[0]), "当前配置已保存为默认配置。");
}

TEST_F(Options, TheAnonymityAuditSwitchIsSavedAndGreysItsCleanCopy) {
  auto& a = make_app();
  EXPECT_TRUE(a.var_anonymity_audit.get());  // on without a settings file
  // The clean-copy box is greyed exactly when the audit is off.
  EXPECT_EQ(eval(a.clean_copy_check + " instate disabled"), "0");

  CheckConfig off;
  off.anonymity_audit = false;
  a.apply_config(off);
  EXPECT_FALSE(a.var_anonymity_audit.get());
  EXPECT_EQ(eval(a.clean_copy_check + " instate disabled"), "1");
  EXPECT_FALSE(a.collect_config().anonymity_audit);
  // "全不选" is about the eighteen checks: the audit keeps its own switch.
  a.set_all_checks(true);
  EXPECT_FALSE(a.var_anonymity_audit.get());

  eval(a.anonymity_audit_check + " invoke");
  EXPECT_TRUE(a.collect_config().anonymity_audit);
  EXPECT_EQ(eval(a.clean_copy_check + " instate disabled"), "0");
}

// The punctuation fix changes characters: it is a tick of its own, offered with the corrected copy only.
TEST_F(Options, ThePunctuationFixIsOfferedWithTheCorrectedCopyOnly) {
  auto& a = make_app();
  EXPECT_EQ(eval(a.fixed_copy_check + " cget -text"), "生成修正版");
  EXPECT_EQ(eval(a.fix_punctuation_check + " cget -text"), "修正标点");
  EXPECT_FALSE(a.var_fixed_copy.get());
  EXPECT_EQ(eval(a.fix_punctuation_check + " instate disabled"), "1");
  // Ticking the corrected copy enables the punctuation fix; unticking greys it again even while it
  // is ticked.
  eval(a.fixed_copy_check + " invoke");
  EXPECT_TRUE(a.var_fixed_copy.get());
  EXPECT_EQ(eval(a.fix_punctuation_check + " instate disabled"), "0");
  eval(a.fix_punctuation_check + " invoke");
  EXPECT_TRUE(a.var_fix_punctuation.get());
  eval(a.fixed_copy_check + " invoke");
  EXPECT_EQ(eval(a.fix_punctuation_check + " instate disabled"), "1");
}

}  // namespace
// A settings file may hold a label the window does not offer (edited by hand, or from another
// version): applied, it selects no choice, and starting refuses with its name instead of
// running a check that does nothing.
TEST_F(Options, AnUnknownLoadedLabelRefusesTheStart) {
  auto& a = make_app();
  a.selected_files = {write_docx(*home / "a.docx", p(r("正文"))).u8string()};
  CheckConfig c;
  c.text_color = "红色";
  a.apply_config(c);
  eval("set ::trv_test::calls {}");
  eval(a.start_btn + " invoke");
  ASSERT_EQ(calls().size(), 1u);
  // The refusal names the field and the label and lists the labels the window offers.
  EXPECT_EQ(message_of(calls()[0]),
            "文字颜色的设置「红色」无法识别，可选：黑色、允许其他颜色；请在窗口中重新选择并保存设置");
  EXPECT_FALSE(a.is_running);
}

}  // namespace trv::testing
