// trelvane-bench-documents FOLDER: writes the two generated bids of the benchmarks into FOLDER
// (large_bid.docx, many_findings_bid.docx), each with the settings the benchmarks check it with
// (large_config.json, many_findings_config.json: every check on and two sensitive words), so
// that the batch checker can be measured on them:
//
//   build/trelvane-bench-documents /tmp/bids
//   /usr/bin/time -v build/trelvane-check --estimate --config /tmp/bids/many_findings_config.json
//       --out /tmp/bids /tmp/bids/many_findings_bid.docx
#include <filesystem>
#include <iostream>
#include <string>

#include "app/core/config.h"
#include "bench/large_document.h"

int main(int argc, char** argv) {
  const char* const usage = "用法：trelvane-bench-documents 文件夹\n";
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::cout << usage;
    return 0;
  }
  if (argc != 2 || (first.size() > 1 && first[0] == '-')) {
    std::cerr << (argc == 2 ? "未知选项：" + first + "\n" : std::string()) << usage;
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::u8path(argv[1]);
  std::filesystem::create_directories(folder);
  trv::bench::write_documents(folder);
  auto save_with_words = [&](const char* const* words, const char* name) {
    trv::CheckConfig config;
    for (const char* const* w = words; *w; ++w) config.sensitive_words.push_back(trv::T(*w));
    trv::save_config(config, folder / name);
  };
  save_with_words(trv::bench::large_document_words(), "large_config.json");
  save_with_words(trv::bench::many_findings_words(), "many_findings_config.json");
  std::cout << folder.u8string() << "\n";
  return 0;
}
