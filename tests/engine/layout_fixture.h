// Runs chosen checks of FormatChecker over a .docx built from a body snippet, and reads the
// findings back as UTF-8 for readable expectations.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "docx/text.h"
#include "engine/checker.h"
#include "tests/support/docx_builder.h"

namespace trv::testing {

// The checks to run, with the page maps of the locator; everything else as a run sets it.
struct CheckRun {
  CheckRun(std::set<int> checks_to_run) : checks(std::move(checks_to_run)) {}

  std::set<int> checks;
  CheckConfig config;
  PageMaps pages;
};

inline CheckResult run_checks(CheckRun run, const std::string& body,
                              std::map<std::string, std::string> parts = {}) {
  TempDir dir;
  const auto path = write_docx(dir / "doc.docx", body, std::move(parts));
  run.config.enabled_checks = run.checks;
  FormatChecker checker(run.config, run.pages);
  return checker.check(path);
}

using Texts = std::vector<std::string>;

inline Texts descriptions(const CheckResult& result) {
  std::vector<std::string> out;
  for (const auto& v : result.violations) out.push_back(to_utf8(v.description));
  return out;
}

// A section's properties, e.g. section(R"(<w:pgSz w:w="11906" w:h="16838"/>)").
inline std::string section(const std::string& inner) { return "<w:sectPr>" + inner + "</w:sectPr>"; }

// A paragraph that ends a section: the section's properties in its w:pPr.
inline std::string section_break(const std::string& inner) { return p("", section(inner)); }

}  // namespace trv::testing
