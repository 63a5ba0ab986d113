// The cost of checking a large bid, beside the floor that any reader pays: unzipping and
// parsing word/document.xml. Run: build/trelvane-bench --benchmark_filter=Check
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/large_document.h"
#include "docx/document.h"
#include "docx/xml.h"
#include "docx/zip_archive.h"
#include "engine/checker.h"
#include "output/report_generator.h"
#include "tests/support/docx_builder.h"

namespace {

using trv::bench::large_document_path;

// The floor: unzip word/document.xml and parse it with libxml2.
void BM_Check_UnzipAndParse(benchmark::State& state) {
  const auto& path = large_document_path();
  for (auto _ : state) {
    trv::docx::ZipReader zip(path);
    auto bytes = zip.read("word/document.xml");
    auto xml = trv::docx::parse_xml(*bytes, "word/document.xml");
    benchmark::DoNotOptimize(xml.get());
  }
}
BENCHMARK(BM_Check_UnzipAndParse)->Unit(benchmark::kMillisecond);

void BM_Check_DocumentView(benchmark::State& state) {
  const auto& path = large_document_path();
  for (auto _ : state) {
    trv::docx::Document doc(path);
    benchmark::DoNotOptimize(doc.paragraphs().size());
  }
}
BENCHMARK(BM_Check_DocumentView)->Unit(benchmark::kMillisecond);

// Check 1 with a handful of sensitive words, then the report.
void BM_Check_SensitiveWordsAndReport(benchmark::State& state) {
  const auto& path = large_document_path();
  trv::testing::TempDir out;
  trv::CheckConfig config;
  config.enabled_checks = {1};
  for (const char* w : {"某某公司", "张三", "监理单位", "ISO", "合格"}) config.sensitive_words.push_back(trv::T(w));
  std::size_t findings = 0;
  for (auto _ : state) {
    trv::FormatChecker checker(config);
    const auto result = checker.check(path);
    findings = result.violations.size();
    benchmark::DoNotOptimize(trv::generate_report(result, out.path(), path, std::nullopt, config.enabled_checks));
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_Check_SensitiveWordsAndReport)->Unit(benchmark::kMillisecond);

}  // namespace
