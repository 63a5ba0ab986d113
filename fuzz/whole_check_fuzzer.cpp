// The whole check of one document with all eighteen checks on, pages estimated as a run
// without an office suite does. A document that cannot be read may only end in trv::Error.
#include <cstdint>

#include "docx/error.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trv;
  const auto path = fuzz::work_dir() / "check.docx";
  if (!fuzz::write_package(data, size, path)) return -1;
  try {
    fuzz::check_document(path);
  } catch (const Error&) {
  }
  return 0;
}
