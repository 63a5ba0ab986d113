// trelvane-page-eval FOLDER...: how well the pages found without an office suite agree with
// Word's, on every document under the folders whose Word-saved layout is complete.
// --each also lists every measured document; --paragraphs FILE lists one document's paragraphs
// with Word's page and the estimate's; --office also lays every document out in the office suite
// of this machine's runs (LibreOffice), one process for the whole evaluation.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "docx/error.h"
#include "office/office_platform.h"
#include "office/page_evaluation.h"
#include "office/suite_session.h"

namespace {

constexpr const char* kUsage =
    "用法：trelvane-page-eval [--each] [--office] 文件夹... | --paragraphs 文档\n"
    "  --each         列出每份文档的结果\n"
    "  --office       另用本机的 LibreOffice 排版并比较\n"
    "  --paragraphs   逐段列出一份文档的 Word 页码与估算页码\n";

}  // namespace

int main(int argc, char** argv) {
  bool each = false;
  bool office = false;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--each") each = true;
    else if (a == "--office") office = true;
    else if (a == "--paragraphs" && i + 1 < argc) {
      try {
        trv::office::print_paragraph_pages(std::cout, std::filesystem::u8path(argv[++i]));
      } catch (const trv::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
      }
      return 0;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {  // an option, never a folder's name
      std::cerr << "未知选项：" << a << "\n" << kUsage;
      return 2;
    } else {
      folders.push_back(a);
    }
  }
  if (folders.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  std::shared_ptr<trv::office::SuiteSession> suite;
  if (office) {
    suite = trv::office::make_run_suite();
    if (!suite) {
      std::cerr << "本机没有可用于排版的办公软件（LibreOffice）\n";
      return 2;
    }
  }
  for (const std::string& folder : folders) {
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::u8path(folder), ec)) {
      std::cerr << "找不到文件夹：" << folder << "\n";
      return 1;
    }
    const auto evaluation = trv::office::evaluate_pages(std::filesystem::u8path(folder), suite.get());
    std::cout << folder << "\n";
    if (each)
      for (const auto& line : evaluation.lines) std::cout << "  " << line << "\n";
    trv::office::print_evaluation(std::cout, evaluation);
  }
  return 0;
}
