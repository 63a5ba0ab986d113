// trelvane-page-eval FOLDER...: how well the pages found without an office suite agree with
// Word's, on every document under the folders whose Word-saved layout is complete.
// --each also lists every measured document; --paragraphs FILE lists one document's paragraphs
// with Word's page and the estimate's.
#include <iostream>
#include <string>
#include <vector>

#include "office/page_evaluation.h"

int main(int argc, char** argv) {
  bool each = false;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--each") each = true;
    else if (a == "--paragraphs" && i + 1 < argc) {
      trv::office::print_paragraph_pages(std::cout, std::filesystem::u8path(argv[++i]));
      return 0;
    }
    else folders.push_back(a);
  }
  if (folders.empty()) {
    std::cerr << "用法：trelvane-page-eval [--each] 文件夹... | --paragraphs 文档\n";
    return 2;
  }
  for (const std::string& folder : folders) {
    const auto evaluation = trv::office::evaluate_pages(std::filesystem::u8path(folder));
    std::cout << folder << "\n";
    if (each)
      for (const auto& line : evaluation.lines) std::cout << "  " << line << "\n";
    trv::office::print_evaluation(std::cout, evaluation);
  }
  return 0;
}
