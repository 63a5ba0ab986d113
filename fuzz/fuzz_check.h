// What the check targets share: the options of a run with every check on and a few sensitive
// words, and one document taken through the estimate and the checks as a run would.
#pragma once

#include <filesystem>
#include <memory>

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

}  // namespace trv::fuzz
