/*
 * Holds the steps that the check and copy targets share. check_document runs one document through
 * the forced page estimate and the configured checks, then takes the document back so a copy can
 * be written from it. check_for_copy empties the output folder, writes the input, keeps its bytes
 * and checks it. expect_copy_alone compares those bytes and the folder afterwards, and fail aborts
 * so that the fuzzer keeps the input as a crash.
 */
#include "fuzz/fuzz_check.h"

#include <cstdlib>
#include <iostream>

#include "docx/error.h"
#include "fuzz/fuzz_package.h"
#include "office/page_locator.h"

namespace trv::fuzz {

CheckConfig all_checks_config() {
  CheckConfig config;
  config.enabled_checks = all_checks();
  config.sensitive_words = {from_utf8("公司"), from_utf8("某某"), from_utf8("Ltd"), from_utf8("  ")};
  config.chart_start_page = 1;
  config.chart_end_page = 3;
  return config;
}

Checked check_document(const std::filesystem::path& docx, const CheckConfig& config) {
  auto document = std::make_unique<docx::Document>(docx);
  office::PageLocator locator(*document);
  locator.locate(/*force_estimate=*/true);
  FormatChecker checker(config, std::move(locator.pages));
  Checked checked;
  checked.result = checker.check(std::move(document));
  // The checker takes ownership of the document for check, and release_document hands it back
  // afterwards.
  checked.document = checker.release_document();
  return checked;
}

CopyRun check_for_copy(const std::uint8_t* data, std::size_t size, const std::string& folder,
                       const CheckConfig& config) {
  CopyRun run;
  run.source = work_dir() / "source.docx";
  run.out = work_dir() / folder;
  std::error_code ec;
  // Every input reuses this folder. Clearing it first leaves only this input's files for
  // expect_copy_alone, and a missing folder is not an error.
  std::filesystem::remove_all(run.out, ec);
  std::filesystem::create_directories(run.out);
  if (!write_package(data, size, run.source)) return run;
  run.is_package = true;
  // Read before checking, so that any write to the source made during the check or the copy shows
  // as a difference.
  run.before = read_bytes(run.source);
  try {
    run.checked = check_document(run.source, config);
    run.was_checked = true;
  } catch (const Error&) {
  }
  return run;
}

void expect_copy_alone(const CopyRun& run, const std::optional<std::filesystem::path>& copy, const char* target) {
  if (read_bytes(run.source) != run.before) fail(target, "the checked file was written");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(run.out)) {
    ++files;
    if (!copy || entry.path() != *copy) fail(target, "left behind: " + entry.path().string());
  }
  // When there is a copy, the loop above has already failed on any other entry, so a count other
  // than one means the copy is absent.
  if (copy && files != 1) fail(target, "the copy is missing");
}

void fail(const char* target, const std::string& what) {
  std::cerr << target << " fuzzer: " << what << std::endl;
  std::abort();
}

}  // namespace trv::fuzz
