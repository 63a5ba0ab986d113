// The marked copy of what the check found. Beyond not crashing: the checked file is never
// written, the copy opens again as a package, and the folder holds nothing but the copy.
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "docx/document.h"
#include "docx/error.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_package.h"
#include "output/mark_document.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "marked copy fuzzer: " << what << std::endl;
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trv;
  const fs::path source = fuzz::work_dir() / "source.docx";
  const fs::path out = fuzz::work_dir() / "out";
  std::error_code ec;
  fs::remove_all(out, ec);
  fs::create_directories(out);
  if (!fuzz::write_package(data, size, source)) return -1;
  const std::string before = fuzz::read_bytes(source);

  fuzz::Checked checked;
  try {
    checked = fuzz::check_document(source);
  } catch (const Error&) {
    return 0;
  }
  std::optional<fs::path> copy;
  assign_bookmark_names(checked.result.violations);
  try {
    if (auto marked = generate_marked_copy(*checked.document, out, checked.result.violations)) copy = marked->path;
  } catch (const Error&) {
    // A part the marks need is unreadable: a failure the run reports.
  }
  if (fuzz::read_bytes(source) != before) fail("the checked file was written");
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    ++files;
    if (!copy || entry.path() != *copy) fail("left behind: " + entry.path().string());
  }
  if (copy) {
    if (files != 1) fail("the copy is missing");
    try {
      docx::Document reopened(*copy);
    } catch (const Error& e) {
      fail(std::string("the marked copy does not open: ") + e.what());
    }
  }
  return 0;
}
