/*
 * Checks the disclaimer window through a real Tk interpreter: which answer each way of closing it
 * gives, how it is laid out, and what text it shows. Each answer script is queued with `after`
 * instead of being run at once. It then fires only while wait() is processing events.
 * show_disclaimer is tested on its own, with a callback that queues the press in the interpreter
 * it creates.
 */
#include "app/gui/disclaimer.h"

#include "app/gui/legal_texts.h"
#include "tests/gui/gui_fixture.h"

namespace trv::testing {
namespace {

using gui::DisclaimerWindow;

// One way of answering the window: a Tcl script, and the value wait() must return for it.
struct AnswerCase {
  const char* action;  // script run once the window is up
  bool agreed;
};

// The third case evaluates the script registered for WM_DELETE_WINDOW, which is what a close box
// click runs, so closing the window counts as declining.
const AnswerCase kAnswers[] = {
    {".card.buttons.agree invoke", true},
    {".card.buttons.decline invoke", false},
    {"eval [wm protocol . WM_DELETE_WINDOW]", false},  // the close box
};

TEST(Disclaimer, ItsButtonsAndCloseBoxGiveTheAnswer) {
  for (const auto& c : kAnswers) {
    // Each case gets a fresh interpreter, because the window is built on `.` and is answered only
    // once.
    gui::Interp interp;
    interp.init_tk();
    // Background errors raised by the button handlers are collected into ::trv_test::bgerrors,
    // which is checked below.
    install_stand_ins(interp);
    DisclaimerWindow window(interp, source_resources());
    // The action is queued, not run now: 50 ms later the event loop inside wait() runs it.
    interp.call({"after", "50", c.action});
    EXPECT_EQ(window.wait(), c.agreed) << c.action;
    EXPECT_EQ(interp.get_var("::trv_test::bgerrors").value_or(""), "");
  }
}

TEST(Disclaimer, ShowDisclaimerRunsItsOwnWindowEachTime) {
  for (bool agree : {true, false, true}) {
    // Three runs in a row show that a new window can be opened and answered after an earlier one
    // was closed.
    const bool answer = gui::show_disclaimer(source_resources(), [agree](gui::Interp& interp) {
      interp.call({"after", "20", agree ? ".card.buttons.agree invoke" : ".card.buttons.decline invoke"});
    });
    EXPECT_EQ(answer, agree);
  }
}

TEST(Disclaimer, WindowIsCentredFixedAndShowsTheStatement) {
  gui::Interp interp;
  interp.init_tk();
  DisclaimerWindow window(interp, source_resources());
  interp.call({"update"});
  const int sw = std::stoi(interp.eval("winfo screenwidth ."));
  const int sh = std::stoi(interp.eval("winfo screenheight ."));
  EXPECT_EQ(interp.eval("wm title ."), "免责声明");
  // The window is centred by integer division: on a 1920x1080 screen the geometry is
  // 800x700+560+190.
  EXPECT_EQ(interp.eval("wm geometry ."),
            "800x700+" + std::to_string((sw - 800) / 2) + "+" + std::to_string((sh - 700) / 2));
  EXPECT_EQ(interp.eval("wm resizable ."), "0 0");
  EXPECT_EQ(interp.eval(".card.title cget -text"), "免责声明");
  EXPECT_EQ(interp.eval(".card.banner.core cget -text"), gui::DISCLAIMER_CORE);
  EXPECT_EQ(interp.eval(".card.buttons.agree cget -text"), "我已阅读并同意");
  EXPECT_EQ(interp.eval(".card.buttons.decline cget -text"), "不同意");
  EXPECT_EQ(interp.eval(".card.body cget -state"), "disabled");
  // After update, the button is mapped only if it got room, so a body that pushes the buttons out
  // of the window fails here.
  EXPECT_EQ(interp.eval("winfo ismapped .card.buttons.agree"), "1") << "the buttons fit in the window";

  const std::string body = interp.eval(".card.body get 1.0 end-1c");
  std::size_t last = 0;
  for (const char* heading : {"一、软件性质", "二、检查结果的局限性", "三、用户责任", "四、原始文件保护",
                              "五、数据安全与知识产权", "六、责任限制"}) {
    const auto at = body.find(heading);
    ASSERT_NE(at, std::string::npos) << heading;
    // A heading at offset 0 has no characters before it, and at - 2 would wrap around as an
    // unsigned size.
    if (last == 0 && at == 0) continue;  // the first section opens the text
    EXPECT_GT(at, last) << heading;
    // Each later heading must follow a blank line, which makes it start a new paragraph.
    EXPECT_EQ(body.substr(at - 2, 2), "\n\n") << heading;
    last = at;
  }
  EXPECT_NE(body.find("\n\n\u3000\u3000点击“我已阅读并同意”"), std::string::npos);
  EXPECT_NE(body.find("\n- 可能出现误报"), std::string::npos);
  interp.call({".card.buttons.decline", "invoke"});
  EXPECT_FALSE(window.wait());
}

}  // namespace
}  // namespace trv::testing
