#include "fuzz/fuzz_check.h"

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
  checked.document = checker.release_document();
  return checked;
}

}  // namespace trv::fuzz
