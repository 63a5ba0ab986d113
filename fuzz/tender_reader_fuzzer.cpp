// Reading a tender's requirements from any bytes: a text in an unknown encoding is refused with
// trv::Error only, and whatever is read sets only labels the checks accept.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "docx/error.h"
#include "engine/check_options.h"
#include "tender/tender_reader.h"
#include "tender/tender_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trv;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<tender::TenderSettings> read;
  read.push_back(tender::read_pasted_requirements(bytes));
  try {
    read.push_back(tender::read_tender_paragraphs(tender::lines_to_paragraphs(tender::decode_text(bytes))));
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
