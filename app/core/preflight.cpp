#include "app/core/preflight.h"

#include <set>
#include <system_error>

#include "app/core/pipeline.h"
#include "app/core/system_texts.h"
#include "docx/error.h"
#include "output/atomic_file.h"

namespace trv {

namespace fs = std::filesystem;

const char* const kNoSensitiveWordsQuestion =
    "敏感词为空，是否继续？\n\n已勾选「敏感词检查」，但没有填写任何敏感词，这一项将什么也查不到；"
    "检查报告中该项会显示「未设置敏感词」。";
const char* const kNoSensitiveWordsLine =
    "提示：已启用敏感词检查，但敏感词为空，这一项不会查找任何内容（报告中显示「未设置敏感词」）";

bool sensitive_words_missing(const CheckConfig& config) {
  if (!config.enabled_checks.count(1)) return false;
  for (const Text& word : config.sensitive_words)
    for (char32_t c : word)
      if (c != U' ' && c != U'\t' && c != U'\u3000' && c != U'\r' && c != U'\n') return false;
  return true;
}

namespace {

// The folder where a file would be made for `report_dir`: the report folder itself when it
// exists, else the nearest folder above it that exists (the run creates the rest).
fs::path existing_folder_for(const fs::path& report_dir) {
  std::error_code ec;
  fs::path folder = report_dir;
  while (!folder.empty() && !fs::exists(folder, ec)) {
    const fs::path parent = folder.parent_path();
    if (parent == folder) break;
    folder = parent;
  }
  return folder;
}

// The system's reason when no file can be made in `folder`; empty when one can.
std::string write_failure(const fs::path& folder, const fs::path& report_dir) {
  std::error_code ec;
  if (fs::exists(report_dir, ec) && !fs::is_directory(report_dir, ec))
    return "已有同名文件「" + report_dir.filename().u8string() + "」，无法建立文件夹";
  try {
    // A temporary file of its own, removed when the writer goes without a commit.
    AtomicFileWriter probe(folder / fs::u8path("检查报告写入测试"), "");
    probe.write("x");
  } catch (const Error& e) {
    return e.reason().empty() ? e.what() : e.reason();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace

std::optional<std::string> unwritable_report_folder(const std::vector<fs::path>& files,
                                                    const std::string& output_dir) {
  std::set<fs::path> tested;
  for (const fs::path& file : files) {
    const fs::path report_dir = report_folder_for(file, output_dir);
    if (!tested.insert(report_dir).second) continue;
    const fs::path folder = existing_folder_for(report_dir);
    const std::string reason = write_failure(folder, report_dir);
    if (reason.empty()) continue;
    const bool in_output_dir = !output_dir.empty() && report_dir.parent_path() == fs::u8path(output_dir);
    std::string text = "无法在文件夹「" + folder.u8string() + "」中写入检查报告（" + explain_system_texts(reason) + "）。\n";
    text += in_output_dir ? "请选择其他输出目录后再开始检查。"
                          : "报告默认写在原文件旁；请选择一个可写入的输出目录后再开始检查。";
    return text;
  }
  return std::nullopt;
}

}  // namespace trv
