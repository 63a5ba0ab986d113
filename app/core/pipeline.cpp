#include "app/core/pipeline.h"

#include <iostream>
#include <system_error>

#include "docx/error.h"

namespace trv {

namespace fs = std::filesystem;

namespace {

std::string counter(int index, int count) {
  return "（" + std::to_string(index + 1) + "/" + std::to_string(count) + "）";
}

}  // namespace

fs::path report_folder_for(const fs::path& file, const std::string& output_dir) {
  const fs::path folder_name = fs::u8path("检查报告");
  std::error_code ec;
  if (!output_dir.empty()) {
    const fs::path out = fs::u8path(output_dir);
    if (fs::is_directory(out, ec)) return out / folder_name;
  }
  fs::path parent = file.parent_path();
  if (parent.empty()) parent = fs::current_path(ec);
  return parent / folder_name;
}

DocumentOutcome process_document(const fs::path& file, const RunOptions& options, const DocumentHooks& hooks,
                                 int index, int count) {
  DocumentOutcome outcome;
  outcome.file = file;
  const std::string name = file.filename().u8string();
  const auto start_time = LocalClock::now();
  auto phase = [&](double f) {
    if (hooks.phase) hooks.phase(f);
  };
  auto status = [&](const std::string& text) {
    if (hooks.status) hooks.status(text);
  };

  status("正在处理：" + name + counter(index, count));
  fs::path docx_path = file;
  try {
    phase(0.1);
    // .doc and .wps files join here once they can be converted; a .docx is used as it is.

    phase(0.3);
    PageMap paragraph_pages, table_pages, shape_pages;
    std::vector<int> blank_pages;
    int total_pages = 0;
    // Page location joins here; until then every page is 0 (not located).
    status("正在检查：" + name + counter(index, count));
    phase(0.5);

    FormatChecker checker(options.config, paragraph_pages, blank_pages, table_pages, shape_pages, total_pages);
    checker.should_stop = hooks.should_stop;
    if (hooks.check_progress) checker.progress_callback = hooks.check_progress;
    outcome.result = checker.check(docx_path);

    phase(0.65);
    const fs::path report_dir = report_folder_for(file, options.output_dir);
    std::error_code ec;
    fs::create_directories(report_dir, ec);
    if (ec) throw Error("无法创建检查报告文件夹：" + report_dir.u8string(), ec.message());

    phase(0.8);
    status("正在生成检查报告：" + name);
    const int enabled = static_cast<int>(options.config.enabled_checks.size());
    outcome.report = generate_report(outcome.result, report_dir, file, outcome.marked_copy,
                                     options.config.enabled_checks, "启用" + std::to_string(enabled) + "项",
                                     start_time);
    outcome.ok = true;
    outcome.status_line = "✓ " + name + " 完成，报警" + std::to_string(outcome.result.violations.size()) +
                          "处 → 检查报告/" + outcome.report->filename().u8string();
  } catch (const std::exception& e) {
    outcome.ok = false;
    outcome.error = e.what();
    outcome.status_line = "✗ " + name + " 检查出错：" + outcome.error;
    std::cerr << "[检查出错] " << file.u8string() << "：" << outcome.error << std::endl;
  } catch (...) {
    outcome.ok = false;
    outcome.error = "未知错误";
    outcome.status_line = "✗ " + name + " 检查出错：" + outcome.error;
    std::cerr << "[检查出错] " << file.u8string() << "：" << outcome.error << std::endl;
  }
  return outcome;
}

}  // namespace trv
