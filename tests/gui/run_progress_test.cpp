/*
 * Tests the helpers behind a check run's progress bar and messages. run_progress maps a file index
 * and a step fraction within that file to a whole percent of the run. location_progress and
 * character_progress spread a phase's done/total between two of those steps. The text helpers
 * build the elapsed-time suffix, dialog texts and one-line statuses. All are checked as plain
 * functions, except the last test, which lays dialog text out in a Tk interpreter to see where
 * lines break.
 */
#include "app/gui/run_progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/gui/tcl.h"

namespace trv::gui {
namespace {

// The steps each file passes through: the location phase runs from 0.3 to 0.5 and the character
// phase from 0.5 to 0.65, as the phase test below checks.
const double kSteps[] = {0.1, 0.3, 0.5, 0.65, 0.8, 1.0};

// Collects run_progress for every file and every step in order, so a count of 3 gives 18 values.
std::vector<int> steps_of_run(int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i)
    for (double step : kSteps) values.push_back(run_progress(i, step, count));
  return values;
}

TEST(RunProgress, StepsOfEachFileInDoublePrecision) {
  // With one file the percent is the step times 100. With three, values are truncated, not
  // rounded: 0.5 / 3 * 100 = 16.67 gives 16.
  EXPECT_EQ(steps_of_run(1), (std::vector<int>{10, 30, 50, 65, 80, 100}));
  // (1 + 0.65) / 3 * 100 falls just short of 55.
  EXPECT_EQ(steps_of_run(3), (std::vector<int>{3, 10, 16, 21, 26, 33, 36, 43, 50, 54, 60, 66, 70, 76, 83, 88, 93,
                                               100}));
}

// For every done count from 0 to total, each phase's percent never falls and never passes the next
// step. Totals of 1 and 5001 cover the coarsest and a fine split.
TEST(RunProgress, PhaseHooksStayWithinTheirStepsOfTheFile) {
  for (int count : {1, 3, 7}) {
    for (int i = 0; i < count; ++i) {
      for (int total : {1, 3, 100, 5001}) {
        int last_location = run_progress(i, 0.3, count);
        int last_character = run_progress(i, 0.5, count);
        for (int done = 0; done <= total; ++done) {
          const int location = location_progress(i, done, total, count);
          const int character = character_progress(i, done, total, count);
          EXPECT_GE(location, last_location);
          EXPECT_LE(location, run_progress(i, 0.5, count));
          EXPECT_GE(character, last_character);
          EXPECT_LE(character, run_progress(i, 0.65, count));
          last_location = location;
          last_character = character;
        }
        // The location phase starts exactly at step 0.3 and ends exactly at step 0.5.
        EXPECT_EQ(location_progress(i, 0, total, count), run_progress(i, 0.3, count));
        EXPECT_EQ(location_progress(i, total, total, count), run_progress(i, 0.5, count));
      }
    }
  }
  // The second of three files: location between 43 and 50, characters between 50 and 54.
  EXPECT_EQ(location_progress(1, 0, 10, 3), 43);
  // Halfway through the location phase of file 1 of 3: (1 + 0.3 + 0.2 * 0.5) / 3 * 100 = 46.67,
  // truncated to 46.
  EXPECT_EQ(location_progress(1, 5, 10, 3), 46);
  EXPECT_EQ(location_progress(1, 10, 10, 3), 50);
  EXPECT_EQ(character_progress(1, 0, 10, 3), 50);
  EXPECT_EQ(character_progress(1, 10, 10, 3), 54);
  // The counter is one-based: index 1 of 3 shows as 2/3.
  EXPECT_EQ(file_counter(1, 3), "（2/3）");
}

// Minutes appear from 60 s and hours from 3600 s. Hours are not folded into days: 90061 s is 25 h
// 1 min 1 s.
TEST(RunProgress, ElapsedTimeInSecondsMinutesAndHours) {
  const std::pair<long long, const char*> kCases[] = {
      {0, "（已用0秒）"},          {59, "（已用59秒）"},       {60, "（已用1分0秒）"},
      {75, "（已用1分15秒）"},     {3599, "（已用59分59秒）"}, {3600, "（已用1时0分0秒）"},
      {3700, "（已用1时1分40秒）"}, {90061, "（已用25时1分1秒）"},
  };
  for (const auto& [seconds, text] : kCases) EXPECT_EQ(elapsed_suffix(seconds), text) << seconds;
}

TEST(RunProgress, DialogTexts) {
  // 5242881 bytes is one byte over 5 MB and shows as 5.0 at one decimal. 12 MB + 700 KB is 12.68
  // MB, shown as 12.7.
  EXPECT_EQ(marked_copy_question(5242881),
            "本次文件总大小约 5.0 MB，生成标记版Word文档可能需要较长时间。\n\n是否仍然生成标记版文档？\n"
            "〔是〕继续生成标记版\n〔否〕只生成检查报告（更快）");
  EXPECT_NE(marked_copy_question(12 * 1024 * 1024 + 700 * 1024).find("约 12.7 MB，"), std::string::npos);
  // With no finished file the text says no result was made; otherwise it gives how many finished
  // before the stop.
  EXPECT_EQ(stopped_text(0), "检查已被用户中止，未生成检查结果文件。");
  EXPECT_EQ(stopped_text(2), "检查已被用户中止。中止前已完成的 2 个文件已生成检查报告，其余文件未生成检查结果文件。");
}

// The closing dialog names the folders actually used and every file that failed, with its reason.
TEST(RunProgress, CompletionTextNamesFoldersAndFailures) {
  using Failures = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    RunSummary run;
    std::string text;
  };
  // One folder is named after "已保存在"; several are listed under a note that each sits beside its
  // source. A missing output directory adds a note. With no success there is no folder line and no
  // line about opening it.
  const Case cases[] = {
      {{2, {"/标书/输出/检查报告"}, {}, ""},
       "检查完成！\n\n成功生成 2 份检查报告，已保存在：\n/标书/输出/检查报告\n\n点击确定后将打开报告所在文件夹。"},
      {{2, {"/a/检查报告", "/b/检查报告"}, {}, ""},
       "检查完成！\n\n成功生成 2 份检查报告，已保存在各原文件目录下的「检查报告」文件夹中：\n/a/检查报告\n/b/检查报告"
       "\n\n点击确定后将打开报告所在文件夹。"},
      {{1, {"/a/检查报告"}, Failures{{"坏.docx", "文件不是有效的 Word 文档"}, {"旧.doc", "转换失败：未找到Word"}}, ""},
       "检查完成！\n\n成功生成 1 份检查报告，已保存在：\n/a/检查报告\n\n以下 2 个文件未生成检查报告：\n"
       "· 坏.docx：文件不是有效的 Word 文档\n· 旧.doc：转换失败：未找到Word\n\n点击确定后将打开报告所在文件夹。"},
      {{1, {"/a/检查报告"}, {}, "/没有/这个"},
       "检查完成！\n\n成功生成 1 份检查报告，已保存在：\n/a/检查报告\n（输出目录「/没有/这个」不存在，报告已保存在各原文件旁。）"
       "\n\n点击确定后将打开报告所在文件夹。"},
      {{0, {}, Failures{{"a.docx", "损坏"}}, ""}, "检查完成，但未成功生成任何检查报告。\n\n以下 1 个文件未生成检查报告：\n· a.docx：损坏"},
      {{0, {}, {}, ""}, "检查完成，但未成功生成任何检查报告。"},
  };
  for (const auto& c : cases) EXPECT_EQ(completion_text(c.run), c.text);

  // Long lists are cut, with the number of the rest.
  RunSummary many;
  // Seven folders and ten failures: only five folders (/f0 to /f4) are listed before the total,
  // and eight failures (x0 to x7) before the count of the rest.
  many.successes = 7;
  for (int i = 0; i < 7; ++i) many.report_folders.push_back("/f" + std::to_string(i));
  for (int i = 0; i < 10; ++i) many.failures.emplace_back("x" + std::to_string(i) + ".docx", "损坏");
  const std::string text = completion_text(many);
  EXPECT_NE(text.find("/f4\n……等 7 个文件夹"), std::string::npos) << text;
  EXPECT_EQ(text.find("/f5"), std::string::npos);
  EXPECT_NE(text.find("以下 10 个文件未生成检查报告："), std::string::npos);
  EXPECT_NE(text.find("· x7.docx：损坏\n……另有 2 个"), std::string::npos) << text;
}

TEST(RunProgress, TheStatusAfterARunSaysHowItEnded) {
  // An all-successful run, a partial one with its failed count, and a run with no report, which
  // says 检查结束 and counts failures.
  EXPECT_EQ(completion_status({2, {"/a"}, {}, ""}), "检查完成：已生成 2 份检查报告");
  EXPECT_EQ(completion_status({1, {"/a"}, {{"b.docx", "损坏"}}, ""}), "检查完成：已生成 1 份检查报告，1 个文件未生成");
  EXPECT_EQ(completion_status({0, {}, {{"a.docx", "损坏"}, {"b.doc", "转换失败"}}, ""}),
            "检查结束：未生成任何检查报告（2 个文件失败）");
}

TEST(RunProgress, AStatusTextIsOneLine) {
  // Each line break, "\r\n" included, becomes "；". A trailing break still yields a final "；",
  // while a leading break or an empty line adds none.
  EXPECT_EQ(status_line_text("✗ a.doc 转换失败：需要 Word。\n请先另存为 .docx。\r\n"),
            "✗ a.doc 转换失败：需要 Word。；请先另存为 .docx。；");
  EXPECT_EQ(status_line_text("\n甲\n\n乙"), "甲；乙");
  EXPECT_EQ(status_line_text("正在检查"), "正在检查");
}

TEST(RunProgress, DialogTextKeepsNumbersAndListMarksWithTheirWords) {
  // Spaces beside a number and after the "·" mark become no-break spaces (U+00A0) so Tk cannot
  // break the line there.
  const std::string nbsp = "\u00a0";
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"中止前已完成的 2 个文件", "中止前已完成的" + nbsp + "2" + nbsp + "个文件"},
      {"以下 10 个文件：\n· 损坏.docx：Not a zip archive",
       "以下" + nbsp + "10" + nbsp + "个文件：\n·" + nbsp + "损坏.docx：Not a zip archive"},
      {"需安装 Word 或 WPS", "需安装 Word 或 WPS"},  // words keep their spaces: Tk may break there
      {"/home/a b 2/c.docx", "/home/a b 2/c.docx"},
  };
  for (const auto& c : cases) EXPECT_EQ(dialog_text(c.text), c.shown) << c.text;
}

// Laid out as Tk's message box lays out a paragraph (its font, at several widths), every line
// but the last is full: no line ends early at a space before a number or after a list mark.
TEST(RunProgress, DialogTextFillsTheMessageBoxLines) {
  Interp interp;
  interp.init_tk();
  // short_lines lays the text out in a canvas at five widths. It finds each line's start index by
  // probing the canvas at x 0, one line height apart. It reports every line but the last whose
  // trimmed width falls short of the width by more than two 中 widths. An empty result means every
  // line was full.
  interp.eval(R"tcl(
    proc short_lines {text} {
      set slack [expr {2 * [font measure TkCaptionFont 中]}]
      set length [string length $text]
      set short {}
      canvas .c
      foreach width {200 250 300 350 400} {
        set id [.c create text 0 0 -text $text -width $width -font TkCaptionFont -anchor nw]
        set space [font metrics TkCaptionFont -linespace]
        set starts {}
        for {set y [expr {$space / 2}]} {$y < 2000} {incr y $space} {
          set i [.c index $id @0,$y]
          if {$i >= $length || ([llength $starts] && $i == [lindex $starts end])} break
          lappend starts $i
        }
        # The last line may be short.
        foreach from [lrange $starts 0 end-1] to [lrange $starts 1 end] {
          set line [string range $text $from [expr {$to - 1}]]
          if {[font measure TkCaptionFont [string trimright $line]] < $width - $slack} { lappend short $width:$line }
        }
        .c delete $id
      }
      destroy .c
      return $short
    }
  )tcl");
  // Both texts contain a number or a list mark next to a space, where a plain space would let Tk
  // end a line early.
  const std::string texts[] = {
      stopped_text(2),
      "· 投标文件（第二册）技术标终稿.docx：文件为空（0 字节），不是有效的文档，请检查后重新选择",
  };
  for (const auto& text : texts) {
    EXPECT_EQ(interp.call({"short_lines", dialog_text(text)}), "") << text;
  }
}

}  // namespace
}  // namespace trv::gui
