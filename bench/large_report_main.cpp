// trelvane-large-report: writes the generated large bid into a folder and runs the whole
// per-document pipeline on it (estimated pages, every check, the marked copy unless
// --no-marked), so that the report of some seventy thousand findings can be opened and
// timed in a browser: see bench/report_in_browser.sh.
//
//   trelvane-large-report FOLDER [--no-marked]
#include <filesystem>
#include <iostream>
#include <string>

#include "app/core/pipeline.h"
#include "bench/large_document.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const char* const usage = "用法：trelvane-large-report 文件夹 [--no-marked]\n";
  std::string folder_name;
  bool marked = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << usage;
      return 0;
    }
    if (a == "--no-marked") {
      marked = false;
    } else if ((a.size() > 1 && a[0] == '-') || !folder_name.empty()) {
      std::cerr << "未知参数：" << a << "\n" << usage;
      return 2;
    } else {
      folder_name = a;
    }
  }
  if (folder_name.empty()) {
    std::cerr << usage;
    return 2;
  }
  const fs::path folder = fs::u8path(folder_name);
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path bid = folder / "large_bid.docx";
  fs::copy_file(trv::bench::large_document_path(), bid, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::cerr << "无法写入 " << bid.u8string() << "：" << ec.message() << "\n";
    return 2;
  }

  trv::RunOptions options;  // every check enabled, the defaults of the settings
  for (const char* word : {"监理单位", "行内容"}) options.config.sensitive_words.push_back(trv::T(word));
  options.force_estimate = true;
  options.marked_copy = marked;
  const trv::DocumentOutcome outcome = trv::process_document(bid, options, {}, 0, 1);
  if (!outcome.ok) {
    std::cerr << outcome.status_line << "\n";
    return 2;
  }
  std::cout << outcome.result.violations.size() << " findings\n" << outcome.report->u8string() << "\n";
  return 0;
}
