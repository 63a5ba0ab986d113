// What the check targets share: the options of a run with every check on and a few sensitive
// words, and one document taken through the estimate and the checks as a run would.
#pragma once

#include <filesystem>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/checker.h"

namespace trv::fuzz {

// All eighteen checks, sensitive words that fixtures contain, a chart page range.
CheckConfig all_checks_config();

struct Checked {
  std::unique_ptr<docx::Document> document;  // the document checked, open
  CheckResult result;
};

// The estimate and the checks of a run on `docx`, on one reading of the document.
// Throws trv::Error when the document cannot be read, as the run would.
Checked check_document(const std::filesystem::path& docx, const CheckConfig& config = all_checks_config());

// What the copy targets share: the input written as source.docx and checked as a run checks
// it, with an empty folder for the copy.
struct CopyRun {
  std::filesystem::path source;
  std::filesystem::path out;
  std::string before;        // the checked file's bytes
  Checked checked;
  bool is_package = false;   // the input made a package (else it is of no interest)
  bool was_checked = false;  // the check read it (else the run stops before any copy)
};
CopyRun check_for_copy(const std::uint8_t* data, std::size_t size, const std::string& folder,
                       const CheckConfig& config = all_checks_config());

// Aborts, naming `target`, unless the checked file is unchanged and the folder holds the copy
// alone (nothing when there is no copy).
void expect_copy_alone(const CopyRun& run, const std::optional<std::filesystem::path>& copy, const char* target);

[[noreturn]] void fail(const char* target, const std::string& what);

}  // namespace trv::fuzz
