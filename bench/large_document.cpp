/*
 * Builds the two generated bids that the benchmarks open, as WordprocessingML strings assembled
 * with the test builder helpers and zipped by write_docx. The large bid's body() mixes chapter
 * headings, multi-run paragraphs, tables and section breaks, and its package adds styles, a header
 * and a PAGE footer. The many-findings bid repeats runs whose properties and text are chosen to
 * trip the checks. Each path getter writes its file on first call into a function-local static
 * TempDir, so the file lasts for the rest of the process and later calls return the same path.
 */
#include "bench/large_document.h"

#include <fstream>
#include <string>

#include "tests/support/docx_builder.h"

namespace trv::bench {

namespace {

using trv::testing::p;
using trv::testing::r;

// Body paragraphs draw their runs from these six in turn, by index (i + k) % 6.
const char* const kSentences[] = {
    "本项目技术方案严格按照招标文件要求编制，确保工程质量达到国家现行验收标准。",
    "施工单位应建立健全质量管理体系，落实各级人员岗位责任制，实行全过程质量控制。",
    "Project management follows ISO 9001:2015, with 3 levels of review and 24-hour response.",
    "针对本工程特点，我方将配备专职安全员2名，每日开展安全巡查并形成书面记录。",
    "混凝土浇筑前应对模板、钢筋及预埋件进行检查，合格后方可进行下一道工序(见附表)。",
    "设备进场后，由监理单位组织开箱检验，核对型号、规格、数量及出厂合格证明文件。",
};

// Four property sets cycled by k % 4; w:sz is in half-points, so 28 is 14 pt and 30 is 15 pt.
// Example: k = 6 gives case 2, Arial and 仿宋, bold, 15 pt.
std::string run_props(int k) {
  switch (k % 4) {
    case 0: return R"(<w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体" w:hAnsi="Times New Roman"/><w:sz w:val="28"/>)";
    case 1: return R"(<w:rFonts w:eastAsia="宋体"/><w:color w:val="000000"/><w:sz w:val="28"/>)";
    case 2: return R"(<w:rFonts w:ascii="Arial" w:eastAsia="仿宋"/><w:b/><w:sz w:val="30"/>)";
    default: return R"(<w:sz w:val="28"/><w:szCs w:val="28"/>)";
  }
}

// Both forms refer to rIdH1 and rIdF1, which must exist in the rels part of the package that uses
// them; the landscape form swaps width and height and sets orient.
std::string section(bool landscape) {
  return landscape
             ? R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdH1"/><w:footerReference w:type="default" r:id="rIdF1"/><w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/><w:pgMar w:top="1417" w:right="1134" w:bottom="1134" w:left="1134" w:header="851" w:footer="992" w:gutter="0"/></w:sectPr>)"
             : R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdH1"/><w:footerReference w:type="default" r:id="rIdF1"/><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1134" w:bottom="1134" w:left="1134" w:header="851" w:footer="992" w:gutter="0"/></w:sectPr>)";
}

// Five rows of four cells, each cell one paragraph with one run. Cell c of row `row` carries the
// number c*10 + row and run_props(c), so each column keeps one property set.
std::string table(int t) {
  std::string rows;
  for (int row = 0; row < 5; ++row) {
    std::string cells;
    for (int c = 0; c < 4; ++c)
      cells += trv::testing::tc(p(r("表" + std::to_string(t + 1) + "第" + std::to_string(row + 1) + "行内容，数量" +
                                    std::to_string(c * 10 + row),
                                    run_props(c))));
    rows += trv::testing::tr(cells);
  }
  return trv::testing::tbl(rows);
}

// Writes 5000 paragraphs. Every i divisible by 250 becomes a centred Heading1 chapter title (20 of
// them, numbered i/250 + 1); each other paragraph has 3 + i % 4 runs, so i = 1 gives four runs
// from sentences 1 to 4.
std::string body() {
  std::string out;
  out.reserve(8 << 20);
  int tables = 0;
  for (int i = 0; i < 5000; ++i) {
    if (i % 250 == 0) {
      out += p(r("第" + std::to_string(i / 250 + 1) + "章 技术方案", R"(<w:b/><w:sz w:val="32"/>)"),
               R"(<w:pStyle w:val="Heading1"/><w:jc w:val="center"/>)");
      continue;
    }
    std::string runs;
    const int n = 3 + i % 4;
    for (int k = 0; k < n; ++k) runs += r(kSentences[(i + k) % 6], run_props(i + k));
    std::string ppr = R"(<w:spacing w:line="600" w:lineRule="exact"/><w:ind w:firstLineChars="200"/><w:jc w:val="both"/>)";
    // Paragraphs 999, 1999, 2999, 3999 and 4999 close a section; 1999 and 3999 close landscape
    // ones.
    if (i % 1000 == 999) ppr += section(i % 2000 == 1999);
    out += p(runs, ppr);
    // i % 50 == 25 holds for exactly 100 values below 5000 and never for a heading index, so the
    // cap of 100 is met on the last one.
    if (i % 50 == 25 && tables < 100) out += table(tables++);
  }
  // The body's own final sectPr, portrait, closes the last section.
  out += section(false);
  return out;
}

// Writes the file into the static TempDir, whose folder outlives this call. The rels part names
// rIdS, rIdH1 and rIdF1, matching the references emitted by section().
std::filesystem::path write_large_document() {
  static trv::testing::TempDir dir;
  const auto path = dir / "large_bid.docx";
  const char* header =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p><w:r><w:t>技术标</w:t></w:r></w:p></w:hdr>)";
  const char* footer =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:ftr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p></w:ftr>)";
  const char* rels =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rIdH1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/><Relationship Id="rIdF1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/></Relationships>)";
  // Default runs are 10.5 pt, Normal 14 pt 宋体, Heading1 bold 16 pt 黑体 at outline level 0.
  const std::string styles = trv::testing::styles_xml(
      R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体"/><w:sz w:val="21"/></w:rPr></w:rPrDefault></w:docDefaults>)"
      R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:rPr><w:rFonts w:eastAsia="宋体"/><w:sz w:val="28"/></w:rPr></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:pPr><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:rFonts w:eastAsia="黑体"/><w:b/><w:sz w:val="32"/></w:rPr></w:style>)");
  trv::testing::write_docx(path, body(),
                           {{"word/_rels/document.xml.rels", rels},
                            {"word/styles.xml", styles},
                            {"word/header1.xml", header},
                            {"word/footer1.xml", footer}});
  return path;
}

// ---- The many-findings bid ---------------------------------------------------------------

const char* const kManyWords[] = {"公司", "项目", nullptr};

// Every phrase contains 公司 or 项目, the words of kManyWords, so each run text holds a sensitive
// word.
const char* const kPhrases[] = {
    "项目公司", "公司施工", "项目质量", "公司承诺", "项目安全", "项目经理", "公司进度", "Phase公司",
};

// Run properties that each break several rules of the default options (宋体, Times New Roman,
// 14 points, black, no extra format).
const char* const kWrongProps[] = {
    R"(<w:rFonts w:ascii="Arial" w:eastAsia="黑体" w:hAnsi="Arial"/><w:sz w:val="24"/><w:szCs w:val="24"/>)",
    R"(<w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体"/><w:color w:val="FF0000"/><w:sz w:val="28"/>)",
    R"(<w:rFonts w:eastAsia="楷体"/><w:b/><w:sz w:val="21"/>)",
    R"(<w:i/><w:color w:val="0000FF"/><w:sz w:val="32"/><w:szCs w:val="32"/>)",
    R"(<w:rFonts w:ascii="Calibri" w:eastAsia="仿宋"/><w:u w:val="single"/><w:sz w:val="28"/>)",
};

// The counter in next_run runs on through paragraphs and table cells alike. Run n has text
// kPhrases[n % 8] plus n % 997 and props kWrongProps[(n / 3) % 5]; n = 10 gives 项目质量10 with the
// italic blue 16 pt set, shared with runs 9 and 11.
std::string many_findings_body() {
  std::string out;
  out.reserve(13 << 20);
  int run_number = 0;
  auto next_run = [&]() {
    const int n = run_number++;
    return r(std::string(kPhrases[n % 8]) + std::to_string(n % 997), kWrongProps[(n / 3) % 5]);
  };
  // 2000 paragraphs of 38 runs (76,000 runs), and after each i % 20 == 10 a table of 20 one-run
  // cells: 100 tables, 2000 runs more.
  for (int i = 0; i < 2000; ++i) {
    std::string runs;
    for (int k = 0; k < 38; ++k) runs += next_run();
    out += p(runs, R"(<w:spacing w:line="360" w:lineRule="auto"/><w:jc w:val="left"/>)");
    if (i % 20 == 10) {
      std::string rows;
      for (int row = 0; row < 5; ++row) {
        std::string cells;
        for (int c = 0; c < 4; ++c) cells += trv::testing::tc(p(next_run()));
        rows += trv::testing::tr(cells);
      }
      out += trv::testing::tbl(rows);
    }
  }
  out += section(false);
  return out;
}

// No styles part is written; the footer is one empty paragraph. Nothing is cached here, so each
// call writes `path` again.
std::filesystem::path write_many_findings_document(const std::filesystem::path& path) {
  const char* rels =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rIdH1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/><Relationship Id="rIdF1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/></Relationships>)";
  const char* header =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p><w:r><w:t>技术标</w:t></w:r></w:p></w:hdr>)";
  const char* footer =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:ftr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p/></w:ftr>)";
  trv::testing::write_docx(path, many_findings_body(),
                           {{"word/_rels/document.xml.rels", rels},
                            {"word/header1.xml", header},
                            {"word/footer1.xml", footer}});
  return path;
}

}  // namespace

// Written once per process; both statics keep the folder and path alive together.
const std::filesystem::path& many_findings_document_path() {
  static trv::testing::TempDir dir;
  static const std::filesystem::path path = write_many_findings_document(dir / "many_findings_bid.docx");
  return path;
}

const char* const* many_findings_words() { return kManyWords; }

// Null-terminated, so callers loop until the null entry.
const char* const* large_document_words() {
  static const char* const words[] = {"监理单位", "行内容", nullptr};
  return words;
}

// Copies the cached large bid, building it first if needed, with overwrite; the many-findings bid
// is written anew into the folder.
void write_documents(const std::filesystem::path& folder) {
  std::filesystem::copy_file(large_document_path(), folder / "large_bid.docx",
                             std::filesystem::copy_options::overwrite_existing);
  write_many_findings_document(folder / "many_findings_bid.docx");
}

// The first call generates the file.
const std::filesystem::path& large_document_path() {
  static const std::filesystem::path path = write_large_document();
  return path;
}

}  // namespace trv::bench
