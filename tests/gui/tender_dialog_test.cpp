// 「从招标文件读取…」: the proposal is shown beside its sentences, and the check panel changes
// only on the user's "yes", and then only where the tender states a value.
#include <fstream>

#include "app/core/config.h"
#include "app/core/profiles.h"
#include "tests/gui/gui_fixture.h"

namespace trv::testing {
namespace {

using TenderDialog = GuiTest;


// answer sets the reply for the dialog that comes next. The apply button stays disabled until a
// reading finds something to set.
TEST_F(TenderDialog, PastedRequirementsAreShownAndAppliedOnlyOnConfirmation) {
  auto& a = make_app();
  // One margin the tender will state and one it won't, so both a change and a kept value can be
  // seen.
  a.var_margin_left.set("3.5");
  a.var_margin_top.set("1.0");
  eval("::trv::app::tender_dialog");
  update();
  ASSERT_EQ(eval("winfo exists .tender"), "1");
  EXPECT_EQ(eval(".tender.buttons.apply cget -state"), "disabled");

  // Nothing to read: said so, and nothing to apply.
  interp->call({".tender.paste", "insert", "1.0", "投标截止时间另行通知。"});
  // A text with no requirement is reported as 未找到 and leaves apply disabled.
  eval(".tender.read invoke");
  EXPECT_NE(eval(".tender.result get 1.0 end").find("未找到"), std::string::npos);
  EXPECT_EQ(eval(".tender.buttons.apply cget -state"), "disabled");

  eval(".tender.paste delete 1.0 end");
  // The second sentence sets nothing; it is shown with its text under 未能自动设置.
  interp->call({".tender.paste", "insert", "1.0", "上、下页边距2.5厘米。\n技术暗标采用胶装。"});
  eval(".tender.read invoke");
  const std::string shown = eval(".tender.result get 1.0 end");
  EXPECT_NE(shown.find("上页边距：2.5 cm"), std::string::npos) << shown;
  EXPECT_NE(shown.find("原文：上、下页边距2.5厘米。"), std::string::npos) << shown;
  EXPECT_NE(shown.find("未能自动设置"), std::string::npos) << shown;
  EXPECT_NE(shown.find("技术暗标采用胶装。"), std::string::npos) << shown;
  EXPECT_EQ(eval(".tender.buttons.apply cget -state"), "normal");

  // Declining leaves the panel unchanged and the dialog open.
  answer("no");
  eval(".tender.buttons.apply invoke");
  EXPECT_EQ(a.var_margin_top.get(), "1.0");
  EXPECT_EQ(eval("winfo exists .tender"), "1");

  // Accepting closes the dialog, and "上、下" sets both the top and the bottom margin.
  answer("yes");
  eval(".tender.buttons.apply invoke");
  update();
  EXPECT_EQ(eval("winfo exists .tender"), "0");
  EXPECT_DOUBLE_EQ(std::stod(a.var_margin_top.get()), 2.5);
  EXPECT_DOUBLE_EQ(std::stod(a.var_margin_bottom.get()), 2.5);
  EXPECT_DOUBLE_EQ(std::stod(a.var_margin_left.get()), 3.5);  // the tender leaves it open
  EXPECT_TRUE(list_profiles().empty()) << "a pasted text names no profile unless the user gives one";
}

// The file name without its extension is offered as the profile name. After "yes" the profile is
// saved with the panel's new settings and becomes the current one.
TEST_F(TenderDialog, AConfirmedReadingIsKeptAsAProfileNamedAfterTheTender) {
  auto& a = make_app();
  TempDir dir;
  std::ofstream(dir / "某道路工程招标文件.txt") << "技术暗标编制要求\n一级标题黑体三号，居中。\n页码居中置于页面底端。\n";
  eval("::trv::app::tender_dialog");
  update();
  answer((dir / "某道路工程招标文件.txt").string());
  eval(".tender.top.open invoke");
  EXPECT_EQ(eval(".tender.buttons.profile get"), "某道路工程招标文件");
  answer("yes");
  eval(".tender.buttons.apply invoke");
  ASSERT_EQ(list_profiles(), std::vector<std::string>{"某道路工程招标文件"});
  const CheckConfig saved = load_profile("某道路工程招标文件");
  // Compared as JSON, so every saved field must equal the panel's.
  EXPECT_EQ(config_to_json(saved), config_to_json(a.collect_config()));
  ASSERT_EQ(saved.roles.count("heading1"), 1u);
  EXPECT_EQ(saved.roles.at("heading1").chinese_font, std::optional<std::string>("黑体"));
  EXPECT_EQ(a.var_profile.get(), "某道路工程招标文件");
}

TEST_F(TenderDialog, ATenderFileIsReadAndABadOneGetsItsMessage) {
  make_app();
  TempDir dir;
  std::ofstream(dir / "招标.txt") << "技术暗标编制要求\n正文宋体四号，单倍行距。\n";
  // Creates the file with zero bytes.
  std::ofstream(dir / "空.txt").flush();
  eval("::trv::app::tender_dialog");
  update();
  answer((dir / "招标.txt").string());
  eval(".tender.top.open invoke");
  const std::string shown = eval(".tender.result get 1.0 end");
  EXPECT_NE(shown.find("行距：单倍"), std::string::npos) << shown;
  EXPECT_EQ(eval(".tender.buttons.apply cget -state"), "normal");

  // A file that cannot be read turns apply back to disabled, even after a good reading.
  answer((dir / "空.txt").string());
  eval(".tender.top.open invoke");
  EXPECT_NE(eval(".tender.result get 1.0 end").find("无法读取招标文件"), std::string::npos);
  EXPECT_EQ(eval(".tender.buttons.apply cget -state"), "disabled");
}

}  // namespace
}  // namespace trv::testing
