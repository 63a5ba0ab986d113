// The numbers and texts of a check run's progress: the bar's value at each step of a file,
// the two phase hooks, the elapsed-time suffix of the status line and the dialog texts.
//
// Every fraction is computed in double precision in the order written, then truncated, so
// that (1 + 0.65) / 3 * 100 gives 54, as it falls just short of 55.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace trv::gui {

// int((index + step) / count * 100) for a file's step (0.1, 0.3, 0.5, 0.65, 0.8, 1.0).
int run_progress(int index, double step, int count);
// int((index + 0.3 + 0.2 * done / total) / count * 100): page location, from the 0.3 step to
// the 0.5 step of the file. `total` must be above 0.
int location_progress(int index, int done, int total, int count);
// int((index + 0.5 + 0.15 * done / total) / count * 100): the character-format sweep, from
// the 0.5 step to the 0.65 step. `total` must be above 0.
int character_progress(int index, int done, int total, int count);

// "（{index+1}/{count}）"
std::string file_counter(int index, int count);

// "（已用{h}时{m}分{s}秒）" from one hour, "（已用{m}分{s}秒）" from one minute, else
// "（已用{s}秒）", for whole seconds.
std::string elapsed_suffix(long long seconds);

// The five lines of the marked-copy question for a run of `bytes` in all.
std::string marked_copy_question(unsigned long long bytes);

// What a finished run tells the user in its closing dialog.
struct RunSummary {
  int successes = 0;
  // The folders the reports went to, each once, in the order first used.
  std::vector<std::string> report_folders;
  // The files that got no report: file name and reason, in run order.
  std::vector<std::pair<std::string, std::string>> failures;
  // The output folder the user gave when it did not exist, so the reports went beside the
  // files; empty otherwise.
  std::string missing_output_dir;
};

// The text of the closing dialog after a run that was not stopped: the folder (or folders)
// the reports are in, and every file that failed with its reason.
std::string completion_text(const RunSummary& run);
// The status line after a run that was not stopped: "检查完成：已生成 N 份检查报告", with
// "，M 个文件未生成" when some failed, or "检查结束：未生成任何检查报告（M 个文件失败）".
std::string completion_status(const RunSummary& run);
// A status text as one line: line breaks become "；", so that the line never grows taller
// than the window leaves room for.
std::string status_line_text(const std::string& text);
// A dialog text as Tk should wrap it: Tk breaks lines at spaces only, so a space that sits
// between Chinese text and a number ("已完成的 2 个文件") or after the list mark "· " becomes a
// no-break space (U+00A0), and the number or the mark stays with its words.
std::string dialog_text(const std::string& text);
// The text of the closing dialog after a stop: no file in progress keeps a report, so only
// the files finished before the stop have one.
std::string stopped_text(int success_count);

}  // namespace trv::gui
