// The corpus's Strict Open XML documents: each is checked, and its marked copy is a
// transitional package that keeps every text and opens in python-docx.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/core/pipeline.h"
#include "docx/document.h"
#include "docx/error.h"
#include "docx/zip_archive.h"
#include "tests/output/client_programs.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using namespace trv::testing;

fs::path corpus_dir() { return fs::path(TRV_SOURCE_DIR).parent_path() / "shared" / "corpus"; }

// The .docx files whose main part is written in the Strict namespace.
std::vector<fs::path> strict_documents() {
  std::vector<fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(corpus_dir())) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!entry.is_regular_file() || ext != ".docx") continue;
    try {
      const docx::ZipReader zip(entry.path());
      const auto main = zip.read("word/document.xml");
      if (main && main->find("http://purl.oclc.org/ooxml/wordprocessingml/main") != std::string::npos)
        out.push_back(entry.path());
    } catch (const Error&) {
      // Not a package: not a Strict document either.
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(StrictCorpus, StrictDocumentsAreCheckedAndTheirCopiesOpen) {
  if (!fs::is_directory(corpus_dir())) GTEST_SKIP() << "no corpus at " << corpus_dir();
  const auto files = strict_documents();
  ASSERT_FALSE(files.empty()) << "the corpus holds Strict documents";

  TempDir out;
  RunOptions options;
  options.output_dir = out.path().u8string();
  options.force_estimate = true;
  std::vector<fs::path> copies;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].u8string());
    const DocumentOutcome outcome = process_document(files[i], options, {}, static_cast<int>(i), static_cast<int>(files.size()));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(docx::Document(files[i]).strict());
    if (!outcome.marked_copy) continue;  // a document without findings gets none
    const docx::ZipReader zip(*outcome.marked_copy);
    for (const auto& name : zip.names())
      EXPECT_EQ(zip.read(name)->find("purl.oclc.org/ooxml/"), std::string::npos) << name;
    // Every text is kept; a paragraph without text may gain the note " 【{check}】".
    const auto before = docx::Document(files[i]).paragraph_texts();
    const auto after = docx::Document(*outcome.marked_copy).paragraph_texts();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k)
      EXPECT_TRUE(after[k] == before[k] || (after[k].rfind(before[k], 0) == 0 && after[k].back() == U'】'))
          << "paragraph " << k << ": " << to_utf8(before[k]) << " -> " << to_utf8(after[k]);
    copies.push_back(*outcome.marked_copy);
  }
  ASSERT_FALSE(copies.empty());

  const auto python = python_with_docx(out.path());
  if (!python) GTEST_SKIP() << "python3 with python-docx is not installed";
  {
    std::ofstream list(out / "list.txt", std::ios::binary);
    for (const auto& c : copies) list << c.u8string() << "\n";
  }
  const auto result = run_program(
      {python->string(), "-I", (client_scripts_dir() / "open_with_python_docx.py").string(), (out / "list.txt").string()},
      out / "python-docx.log");
  EXPECT_EQ(result.exit_code, 0) << result.output;
}

}  // namespace
}  // namespace trv
