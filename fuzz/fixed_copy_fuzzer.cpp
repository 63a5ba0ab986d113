// The corrected copy of any document the check could read, made as a run makes it: from the
// checked view, by the run's settings. Beyond not crashing: the checked file is never written,
// the folder holds the copy and nothing else, and the copy is checked again as the run does —
// a copy we write and cannot check would hand the user a broken file.
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "docx/document.h"
#include "docx/error.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_package.h"
#include "output/fixed_copy.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "fixed copy fuzzer: " << what << std::endl;
  std::abort();
}

// Every check, rules by role and the layout rules, so that each kind of fix is reached.
trv::CheckConfig fix_config() {
  trv::CheckConfig config = trv::fuzz::all_checks_config();
  trv::RoleRequirements heading;
  heading.chinese_font = "黑体";
  heading.font_sizes = {16.0};
  heading.bold = "必须";
  heading.alignments = {"居中"};
  config.roles["heading1"] = heading;
  trv::RoleRequirements body;
  body.alignments = {"两端对齐"};
  body.first_line_indent = 2.0;
  body.italic = "不允许";
  config.roles["body"] = body;
  trv::RoleRequirements table;
  table.font_sizes = {10.5, 12.0};
  config.roles["table"] = table;
  config.header_footer = "仅页码";
  config.page_number = "必须";
  config.page_number_position = "底端居中";
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trv;
  static const CheckConfig config = fix_config();
  const fs::path source = fuzz::work_dir() / "source.docx";
  const fs::path out = fuzz::work_dir() / "fixed";
  std::error_code ec;
  fs::remove_all(out, ec);
  fs::create_directories(out);
  if (!fuzz::write_package(data, size, source)) return -1;
  const std::string before = fuzz::read_bytes(source);

  fuzz::Checked checked;
  try {
    checked = fuzz::check_document(source, config);
  } catch (const Error&) {
    return 0;  // the run stops before any copy
  }
  std::optional<fs::path> copy;
  try {
    FixOptions options;
    options.punctuation = (size % 2) == 0;  // both forms, decided by the input
    copy = generate_fixed_copy(*checked.document, out, config, options).path;
  } catch (const Error&) {
    // A part the fixes need is unreadable: a failure the run reports.
  }
  if (fuzz::read_bytes(source) != before) fail("the checked file was written");
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    ++files;
    if (!copy || entry.path() != *copy) fail("left behind: " + entry.path().string());
  }
  if (!copy) return 0;
  if (files != 1) fail("the copy is missing");
  try {
    fuzz::check_document(*copy, config);
  } catch (const Error& e) {
    fail(std::string("the corrected copy cannot be checked: ") + e.what());
  }
  return 0;
}
