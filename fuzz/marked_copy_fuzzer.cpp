// The marked copy of what the check found. Beyond not crashing: the checked file is never
// written, the copy opens again as a package, and the folder holds nothing but the copy.
#include <cstdint>

#include "docx/document.h"
#include "docx/error.h"
#include "fuzz/fuzz_check.h"
#include "output/mark_document.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trv;
  fuzz::CopyRun run = fuzz::check_for_copy(data, size, "out");
  if (!run.is_package) return -1;
  if (!run.was_checked) return 0;
  std::optional<fs::path> copy;
  assign_bookmark_names(run.checked.result.violations);
  try {
    if (auto marked = generate_marked_copy(*run.checked.document, run.out, run.checked.result.violations))
      copy = marked->path;
  } catch (const Error&) {
    // A part the marks need is unreadable: a failure the run reports.
  }
  fuzz::expect_copy_alone(run, copy, "marked copy");
  if (copy) {
    try {
      docx::Document reopened(*copy);
    } catch (const Error& e) {
      fuzz::fail("marked copy", std::string("the marked copy does not open: ") + e.what());
    }
  }
  return 0;
}
