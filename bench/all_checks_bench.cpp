// The whole check of the large generated bid with all eighteen checks enabled, and each check of
// the page, layout, spacing, header/footer and numbering group alone. CPU times are judged
// against BM_Check_UnzipAndParse, the floor any reader pays, run in the same program:
//   build/trelvane-bench --benchmark_filter='AllChecks|OneCheck|Check_UnzipAndParse'
#include <benchmark/benchmark.h>

#include "bench/large_document.h"
#include "docx/document.h"
#include "engine/checker.h"

namespace {

using trv::bench::large_document_path;

// Page maps as a locator would give them for the large bid: thirty paragraphs a page, tables
// and pictures located, two blank pages.
const trv::PageMaps& page_maps() {
  static const trv::PageMaps maps = [] {
    trv::PageMaps m;
    const trv::docx::Document doc(large_document_path());
    const int count = static_cast<int>(doc.paragraphs().size());
    for (int i = 0; i < count; ++i) m.paragraphs[i] = i / 30 + 1;
    m.total = count / 30 + 1;
    for (int t = 0; t < static_cast<int>(doc.tables().size()); ++t) m.tables[t] = t * 50 / 30 + 1;
    for (int s = 0; s < static_cast<int>(doc.inline_pictures().size()); ++s) m.shapes[s] = s + 1;
    m.blank = {2, m.total};
    return m;
  }();
  return maps;
}

std::size_t run_check(const trv::CheckConfig& config) {
  trv::FormatChecker checker(config, page_maps());
  return checker.check(large_document_path()).violations.size();
}

void BM_AllChecks(benchmark::State& state) {
  trv::CheckConfig config;  // every check enabled
  for (const char* w : {"某某公司", "张三", "监理单位", "ISO", "合格"}) config.sensitive_words.push_back(trv::T(w));
  page_maps();  // built once, outside the timing
  std::size_t findings = 0;
  for (auto _ : state) findings = run_check(config);
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_AllChecks)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same with a tender's rules by role: headings, tables and the table of contents told apart
// and judged by their own fonts, sizes, formats and alignments. Its CPU time against
// BM_AllChecks is the cost of the roles:
//   build/trelvane-bench --benchmark_filter='AllChecks'
void BM_AllChecksWithRoles(benchmark::State& state) {
  trv::CheckConfig config;
  for (const char* w : {"某某公司", "张三", "监理单位", "ISO", "合格"}) config.sensitive_words.push_back(trv::T(w));
  config.roles["body"].alignments = {"两端对齐", "左对齐"};
  config.roles["heading1"] = {"黑体", std::nullopt, {16.0}, "允许", std::nullopt, std::nullopt, {"居中"}, 0.0};
  config.roles["heading2"] = {"黑体", std::nullopt, {15.0}, "允许", std::nullopt, std::nullopt, {}, {}};
  config.roles["heading3"] = {"楷体", std::nullopt, {14.0}, {}, {}, {}, {}, {}};
  config.roles["table"] = {{}, {}, {10.5, 12.0}, {}, {}, {}, {"居中", "左对齐"}, {}};
  config.roles["toc"].alignments = {"左对齐", "两端对齐"};
  config.header_footer = "仅页码";
  config.page_number = "必须";
  config.page_number_position = "底端居中";
  config.toc_page_numbers = "不允许";
  page_maps();
  std::size_t findings = 0;
  for (auto _ : state) findings = run_check(config);
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_AllChecksWithRoles)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One check alone: opening the document is included, so the check's own cost is the
// difference from BM_Check_DocumentView.
void BM_OneCheck(benchmark::State& state) {
  trv::CheckConfig config;
  config.enabled_checks = {static_cast<int>(state.range(0))};
  page_maps();  // built once, outside the timing
  std::size_t findings = 0;
  for (auto _ : state) findings = run_check(config);
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_OneCheck)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("check")
    ->Arg(2)->Arg(3)->Arg(5)->Arg(9)->Arg(10)->Arg(11)->Arg(12)->Arg(14)->Arg(15)->Arg(16)->Arg(17)->Arg(18);

}  // namespace
