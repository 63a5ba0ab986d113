// The check panel's table of requirements by role and its named settings: what the settings
// file holds comes back from the widgets exactly, a cell that cannot be read stops a save with
// its name, and a profile chosen in the list fills the panel.
#include <fstream>

#include "app/core/config.h"
#include "app/core/profiles.h"
#include "app/gui/checker_app.h"
#include "app/gui/role_values.h"
#include "tests/gui/gui_fixture.h"

namespace trv::testing {
namespace {

// The window writes a fixed line spacing as "30.0磅"; a multiple comes back as it is.
CheckConfig plain() {
  CheckConfig c;
  c.line_spacing = "1.5倍";
  return c;
}

// Sets role rules in several kinds of field, including two sizes, a size not in the list (13.3)
// and several alignments, so the round trip covers each of these forms.
CheckConfig guide() {
  CheckConfig c = plain();
  c.chinese_font = "仿宋_GB2312";
  c.roles["body"].alignments = {"两端对齐"};
  c.roles["body"].first_line_indent = 2.0;
  // Built by position, so the values must follow the order of RoleRequirements' members.
  c.roles["heading1"] = RoleRequirements{"黑体", "Arial", {16.0}, "允许", "不允许", std::nullopt, {"居中"}, 0.0};
  c.roles["heading4"].font_sizes = {14.0, 12.0};
  c.roles["table"] = RoleRequirements{{}, {}, {10.5, 13.3}, {}, {}, "必须", {"左对齐", "居中"}, 1.5};
  c.roles["toc"].bold = "必须";
  c.header_footer = "仅页码";
  c.page_number = "必须";
  c.page_number_position = "底端右侧";
  c.toc_page_numbers = "不允许";
  c.pictures = "允许";
  return c;
}

class RoleTable : public GuiTest {};

TEST_F(RoleTable, FoldedUntilAskedForOrUntilTheSettingsHoldRules) {
  auto& a = make_app();
  // update() lets Tk map or unmap the table before winfo ismapped is asked.
  update();
  EXPECT_EQ(eval("winfo ismapped " + a.role_table->frame()), "0");
  eval(a.role_toggle + " invoke");
  update();
  EXPECT_EQ(eval("winfo ismapped " + a.role_table->frame()), "1");
  eval(a.role_toggle + " invoke");
  const std::string row14 = ".main.checks.view.panel.right.params14.description cget -text";
  EXPECT_EQ(eval(row14), "默认全文检查（左对齐+首行缩进2字符+段首无空格）");
  // Applying a config that holds role rules unfolds the table, and row 14's description changes to
  // point at it.
  a.apply_config(guide());
  update();
  EXPECT_EQ(eval("winfo ismapped " + a.role_table->frame()), "1");
  eval(a.role_toggle + " invoke");
  EXPECT_EQ(eval(row14), "按下方「按段落角色的要求」及版式要求检查") << "folded, the rules still hold";
}

TEST_F(RoleTable, SettingsRoundTripThroughTheWidgetsExactly) {
  auto& a = make_app();
  for (const CheckConfig& config : {guide(), plain()}) {
    a.apply_config(config);
    // Compared in their JSON form, the form the settings file stores.
    EXPECT_EQ(config_to_json(a.collect_config()), config_to_json(config));
  }
  a.apply_config(guide());
  // Listed sizes show as their names joined by "/"; 13.3 is in no list and shows as its number.
  EXPECT_EQ(a.interp.call({"set", "::trv::role_heading4_sizes"}), "四号/小四");
  EXPECT_EQ(a.interp.call({"set", "::trv::role_table_sizes"}), "五号/13.3");
  // A role without its own Chinese font shows a reference to check 6 instead of a font name.
  EXPECT_EQ(a.interp.call({"set", "::trv::role_body_chinese_font"}), "见第6项");
}

TEST_F(RoleTable, AnUnreadableCellStopsTheSaveWithItsName) {
  auto& a = make_app();
  // "三号半" is no size name, so the save names the row and the text and writes no file.
  a.interp.call({"set", "::trv::role_heading2_sizes", "三号半"});
  eval(a.save_config_btn + " invoke");
  const auto recorded = calls();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_NE(option(recorded[0], "-message").find("「二级标题」的字号「三号半」无法识别"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(settings_file()));
}

TEST(RoleValues, SizeTextsReadBackExactly) {
  using gui::parse_sizes_text;
  // "或", "、" and spaces separate sizes; names, bare numbers and 磅 or pt are read. Empty text is an
  // empty list, not a failure.
  EXPECT_EQ(parse_sizes_text("4号或小4号"), (std::vector<double>{14.0, 12.0}));
  EXPECT_EQ(parse_sizes_text("三号、12磅 10.5pt"), (std::vector<double>{16.0, 12.0, 10.5}));
  EXPECT_EQ(parse_sizes_text(""), std::vector<double>{});
  EXPECT_FALSE(parse_sizes_text("大号"));
  EXPECT_FALSE(parse_sizes_text("-3"));
  // sizes_text must keep enough digits that 13.999 is not read back as 14.
  for (const std::vector<double>& sizes : {std::vector<double>{42, 9}, {10.25}, {14.0, 13.999}})
    EXPECT_EQ(parse_sizes_text(gui::sizes_text(sizes)), sizes);
}

TEST_F(RoleTable, ProfilesAreSavedChosenAndExported) {
  auto& a = make_app();
  a.apply_config(guide());
  a.var_profile.set("某市政道路");
  // The profile is saved under the name typed in the combobox, which then lists it.
  eval(".main.checks.top.profile_save invoke");
  EXPECT_EQ(config_to_json(load_profile("某市政道路")), config_to_json(guide()));
  EXPECT_EQ(eval(".main.checks.top.profile cget -values"), "某市政道路");

  a.apply_config(plain());
  a.var_profile.set("某市政道路");
  // The selection event loads the named profile into the panel.
  eval("event generate .main.checks.top.profile <<ComboboxSelected>>");
  EXPECT_EQ(config_to_json(a.collect_config()), config_to_json(guide()));

  // Saving over a profile asks first; "no" keeps it.
  a.apply_config(plain());
  // The recorded answer replies to the overwrite question; "no" leaves the saved profile as it
  // was.
  answer("no");
  eval(".main.checks.top.profile_save invoke");
  EXPECT_EQ(config_to_json(load_profile("某市政道路")), config_to_json(guide()));

  const auto target = home->path() / "shared.json";
  // This answer gives the export's file dialog its path.
  answer(target.u8string());
  eval(".main.checks.top.profile_export invoke");
  EXPECT_EQ(config_to_json(load_config_strict(target)), config_to_json(guide()));
}

}  // namespace
}  // namespace trv::testing
