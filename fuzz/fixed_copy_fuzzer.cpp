// The corrected copy of any document the check could read, made as a run makes it: from the
// checked view, by the run's settings. Beyond not crashing: the checked file is never written,
// the folder holds the copy and nothing else, and the copy is checked again as the run does —
// a copy we write and cannot check would hand the user a broken file.
#include <cstdint>

#include "docx/document.h"
#include "docx/error.h"
#include "fuzz/fuzz_check.h"
#include "output/fixed_copy.h"

namespace fs = std::filesystem;

namespace {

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
  fuzz::CopyRun run = fuzz::check_for_copy(data, size, "fixed", config);
  if (!run.is_package) return -1;
  if (!run.was_checked) return 0;  // the run stops before any copy
  std::optional<fs::path> copy;
  try {
    FixOptions options;
    options.punctuation = (size % 2) == 0;  // both forms, decided by the input
    copy = generate_fixed_copy(*run.checked.document, run.out, config, options).path;
  } catch (const Error&) {
    // A part the fixes need is unreadable: a failure the run reports.
  }
  fuzz::expect_copy_alone(run, copy, "fixed copy");
  if (!copy) return 0;
  try {
    fuzz::check_document(*copy, config);
  } catch (const Error& e) {
    fuzz::fail("fixed copy", std::string("the corrected copy cannot be checked: ") + e.what());
  }
  return 0;
}
