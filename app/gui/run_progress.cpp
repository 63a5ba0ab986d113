/*
 * Computes the progress bar's percentages for a run over several files and builds the status and
 * dialog texts around it. Each percentage places the run at file `index` plus a fraction of that
 * file, divided by the file count, so file i's steps fill the bar from i/count to (i+1)/count. The
 * closing texts are built from a RunSummary. status_line_text and dialog_text reshape any text for
 * the status line or for Tk's wrapping.
 */
#include "app/gui/run_progress.h"

#include <charconv>

namespace trv::gui {

// For index 1 of 4 files at step 0.5, this gives 1.5 / 4 * 100 = 37.5, truncated to 37.
int run_progress(int index, double step, int count) {
  return static_cast<int>((index + step) / count * 100);
}

int location_progress(int index, int done, int total, int count) {
  // 0.2 * done is already a double before the division, so done / total never divides as integers.
  // For index 0 of 2 files with 5 of 10 pages done: (0.3 + 0.1) / 2 * 100 = 20.
  return static_cast<int>((index + 0.3 + 0.2 * done / total) / count * 100);
}

int character_progress(int index, int done, int total, int count) {
  return static_cast<int>((index + 0.5 + 0.15 * done / total) / count * 100);
}

std::string file_counter(int index, int count) {
  // index counts from 0, so the first of three files shows "（1/3）".
  return "（" + std::to_string(index + 1) + "/" + std::to_string(count) + "）";
}

std::string elapsed_suffix(long long seconds) {
  // 3725 seconds give 1 h, 2 min, 5 s; an exact hour still shows its minutes and seconds, as
  // "1时0分0秒".
  const long long h = seconds / 3600;
  const long long m = seconds % 3600 / 60;
  const long long s = seconds % 60;
  if (h > 0) return "（已用" + std::to_string(h) + "时" + std::to_string(m) + "分" + std::to_string(s) + "秒）";
  if (m > 0) return "（已用" + std::to_string(m) + "分" + std::to_string(s) + "秒）";
  return "（已用" + std::to_string(s) + "秒）";
}

std::string marked_copy_question(unsigned long long bytes) {
  char buffer[64];
  // Bytes are shown in units of 1024 × 1024 with one decimal: 1572864 bytes give "1.5".
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(bytes) / 1024 / 1024,
                                  std::chars_format::fixed, 1);
  const std::string size(buffer, done.ptr);
  return "本次文件总大小约 " + size + " MB，生成标记版Word文档可能需要较长时间。\n\n" +
         "是否仍然生成标记版文档？\n〔是〕继续生成标记版\n〔否〕只生成检查报告（更快）";
}

namespace {

// Longer lists are cut here, with the number of the rest: the dialog must fit the screen.
constexpr std::size_t kListedFolders = 5;
constexpr std::size_t kListedFailures = 8;

}  // namespace

std::string completion_text(const RunSummary& run) {
  std::string text;
  // With no success the folder lines are skipped, but the failures below are still listed.
  if (run.successes <= 0) {
    text = "检查完成，但未成功生成任何检查报告。";
  } else {
    text = "检查完成！\n\n成功生成 " + std::to_string(run.successes) + " 份检查报告，";
    if (run.report_folders.size() == 1) {
      text += "已保存在：\n" + run.report_folders.front();
    } else {
      text += "已保存在各原文件目录下的「检查报告」文件夹中：";
      for (std::size_t i = 0; i < run.report_folders.size() && i < kListedFolders; ++i)
        text += "\n" + run.report_folders[i];
      // This closing line gives the total number of folders, not the number left out.
      if (run.report_folders.size() > kListedFolders)
        text += "\n……等 " + std::to_string(run.report_folders.size()) + " 个文件夹";
    }
    if (!run.missing_output_dir.empty())
      text += "\n（输出目录「" + run.missing_output_dir + "」不存在，报告已保存在各原文件旁。）";
  }
  if (!run.failures.empty()) {
    text += "\n\n以下 " + std::to_string(run.failures.size()) + " 个文件未生成检查报告：";
    // Only the first eight failures are listed and the rest are counted: 11 failures give eight
    // lines and "……另有 3 个".
    for (std::size_t i = 0; i < run.failures.size() && i < kListedFailures; ++i)
      text += "\n· " + run.failures[i].first + "：" + run.failures[i].second;
    if (run.failures.size() > kListedFailures)
      text += "\n……另有 " + std::to_string(run.failures.size() - kListedFailures) + " 个";
  }
  if (run.successes > 0) text += "\n\n点击确定后将打开报告所在文件夹。";
  return text;
}

std::string completion_status(const RunSummary& run) {
  const std::string failed = std::to_string(run.failures.size()) + " 个文件";
  if (run.successes <= 0) return "检查结束：未生成任何检查报告（" + failed + "失败）";
  std::string text = "检查完成：已生成 " + std::to_string(run.successes) + " 份检查报告";
  if (!run.failures.empty()) text += "，" + failed + "未生成";
  return text;
}

std::string status_line_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Dropping "\r" turns a Windows "\r\n" into a single break.
    if (c == '\r') continue;
    if (c == '\n') {
      // The check compares the last three bytes, the UTF-8 length of "；". Blank lines, or a line
      // that already ends in "；", therefore add no second one, and a leading break adds nothing.
      const bool after_break = out.size() >= 3 && out.compare(out.size() - 3, 3, "；") == 0;
      if (!out.empty() && !after_break) out += "；";
      continue;
    }
    out += c;
  }
  return out;
}

std::string dialog_text(const std::string& text) {
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  // Works on bytes: any byte with the top bit set belongs to a multi-byte UTF-8 character, so it
  // stands in for the Chinese text around a number.
  auto non_ascii = [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; };
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A space at either end of the text is kept as it is.
    if (c == ' ' && i > 0 && i + 1 < text.size()) {
      const char before = text[i - 1], after = text[i + 1];
      // The middle dot "·" takes two bytes in UTF-8, hence the two-byte compare just before the
      // space.
      const bool after_mark = i >= 2 && text.compare(i - 2, 2, "·") == 0;
      if (after_mark || (non_ascii(before) && is_digit(after)) || (is_digit(before) && non_ascii(after))) {
        out += "\u00a0";
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string stopped_text(int success_count) {
  if (success_count <= 0) return "检查已被用户中止，未生成检查结果文件。";
  return "检查已被用户中止。中止前已完成的 " + std::to_string(success_count) +
         " 个文件已生成检查报告，其余文件未生成检查结果文件。";
}

}  // namespace trv::gui
