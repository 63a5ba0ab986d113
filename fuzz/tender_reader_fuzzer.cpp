// Reading a tender's requirements from any bytes: pasted text, a text file, a .docx (an input
// that begins as a part list or a ZIP file, see fuzz_package.h) or a PDF (an input that begins
// "%PDF"). What cannot be read is refused with trv::Error only, and whatever is read sets only
// labels the checks accept.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "docx/error.h"
#include "engine/check_options.h"
#include "fuzz/fuzz_package.h"
#include "tender/tender_reader.h"
#include "tender/tender_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trv;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<tender::TenderSettings> read;
  const auto starts = [&](const char* magic) { return bytes.rfind(magic, 0) == 0; };
  try {
    if (starts("%PDF")) {
      const std::filesystem::path pdf = fuzz::work_dir() / "tender.pdf";
      std::ofstream(pdf, std::ios::binary) << bytes;
      read.push_back(tender::read_tender_file(pdf));
    } else if (starts("@@@ ") || starts("PK")) {
      const std::filesystem::path docx = fuzz::work_dir() / "tender.docx";
      if (!fuzz::write_package(data, size, docx)) return -1;
      read.push_back(tender::read_tender_paragraphs(tender::docx_paragraphs(docx)));
    } else {
      read.push_back(tender::read_pasted_requirements(bytes));
      read.push_back(tender::read_tender_paragraphs(tender::lines_to_paragraphs(tender::decode_text(bytes))));
    }
  } catch (const Error&) {
  }
  for (const tender::TenderSettings& s : read) {
    // Whatever the reader sets, the checks accept.
    try {
      parse_check_options(s.config);
    } catch (const Error& e) {
      std::cerr << "tender reader fuzzer: a label the checks refuse: " << e.what() << std::endl;
      std::abort();
    }
    for (const auto& [key, sentence] : s.sources)
      if (sentence.empty()) std::abort();  // every value names its sentence
  }
  return 0;
}
