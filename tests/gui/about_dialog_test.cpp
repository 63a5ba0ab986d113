/*
 * Drives the about dialog through the GUI test fixture, opening it either from the main window's
 * button or through show_about_dialog. The first test checks the dialog's title, centred
 * placement, modal grab, name and version labels, and three read-only tabs. Both tests check that
 * the grab ends when the dialog goes, whether by its close button or by destroying the window.
 */
#include "tests/gui/gui_fixture.h"

namespace trv::testing {
namespace {

using About = GuiTest;

TEST_F(About, OpensCentredOverTheMainWindowWithAGrabAndThreeTexts) {
  auto& a = make_app();
  eval("wm geometry . 1100x850+37+21");
  update();
  eval(a.about_btn + " invoke");
  update();
  ASSERT_EQ(eval("winfo exists .about"), "1");
  EXPECT_EQ(eval("wm title .about"), "关于 墨衡");
  EXPECT_EQ(eval("wm transient .about"), ".");
  // The 680x560 dialog is centred on the main window, so in a 1100x850 window it sits (1100-680)/2
  // = 210 right of and (850-560)/2 = 145 below the window's own x and y.
  const int x = std::stoi(eval("winfo x .")) + (std::stoi(eval("winfo width .")) - 680) / 2;
  const int y = std::stoi(eval("winfo y .")) + (std::stoi(eval("winfo height .")) - 560) / 2;
  EXPECT_EQ(eval("wm geometry .about"), "680x560+" + std::to_string(x) + "+" + std::to_string(y));
  EXPECT_EQ(eval("grab current"), ".about");
  EXPECT_EQ(eval(".about.name cget -text"), "墨衡");
  EXPECT_EQ(eval(".about.version cget -text"), "Trelvane  v2.5.6");

  EXPECT_EQ(eval("llength [.about.tabs tabs]"), "3");
  const char* const kCaptions[] = {"  许可协议  ", "  隐私政策  ", "  免责声明  "};
  for (int i = 0; i < 3; ++i) {
    // Tab paths come from the notebook in display order, so kCaptions must follow that same order.
    const std::string tab = interp->call({"lindex", eval(".about.tabs tabs"), std::to_string(i)});
    EXPECT_EQ(interp->call({".about.tabs", "tab", tab, "-text"}), kCaptions[i]);
    EXPECT_EQ(eval(tab + ".text cget -state"), "disabled");
    EXPECT_EQ(eval(tab + ".text get 1.0 1.end").rfind("【", 0), 0u) << tab;
  }
  EXPECT_NE(eval(".about.tabs.privacy.text get 1.0 end").find("不向开发者或任何第三方发送任何数据"), std::string::npos);

  eval(".about.close invoke");
  update();
  EXPECT_EQ(eval("winfo exists .about"), "0");
  EXPECT_EQ(eval("grab current"), "");
}

TEST_F(About, TheCloseBoxAlsoEndsTheGrab) {
  auto& a = make_app();
  update();
  a.show_about_dialog();
  update();
  EXPECT_EQ(eval("grab current"), ".about");
  eval("destroy .about");  // what the window manager's close does by default
  update();
  EXPECT_EQ(eval("grab current"), "");
}

}  // namespace
}  // namespace trv::testing
