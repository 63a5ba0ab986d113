// Marked copies in the real clients: every copy these tests write opens in python-docx, its
// bookmarks pair up, and it converts to PDF in LibreOffice (the corpus copies: a spread sample,
// since LibreOffice takes seconds per document). Skipped with a message when a client is not
// installed; scripts/install-deps.sh installs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "docx/document.h"
#include "docx/error.h"
#include "engine/anonymity_audit.h"
#include "engine/checker.h"
#include "output/clean_copy.h"
#include "output/fixed_copy.h"
#include "output/mark_document.h"
#include "tests/output/client_programs.h"
#include "tests/output/marked_copy_checks.h"
#include "tests/support/audit_fixture.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using namespace trv::testing;

// Corpus folder, resolved from the source directory; the two corpus tests skip when it is not a
// directory.
const fs::path kCorpus = fs::path(TRV_SOURCE_DIR) / ".." / "shared" / "corpus";

// Builds one Violation for the tests. An empty `content` falls back to the keyword. The scenarios
// pass index -1 for table-cell, header, footer and page findings, and a paragraph index for body
// ones. Example: finding("", 1, false, "", 15) is a format finding of check 15 on paragraph 1,
// with empty keyword and content.
Violation finding(const std::string& keyword, int index, bool is_text = true, const std::string& content = "",
                  int check_id = 1) {
  Violation v;
  v.check_id = check_id;
  v.check_name = check_name(check_id);
  v.keyword = T(keyword);
  v.paragraph_index = index;
  v.is_text_violation = is_text;
  v.content = T(content.empty() ? keyword : content);
  return v;
}

// The paths that python-docx could not open, from the helper script's "FAIL {path}: …" lines.
// Fails the test when the script itself did not run.
std::set<std::string> python_docx_failures(const fs::path& python, const std::vector<fs::path>& files,
                                           const fs::path& scratch) {
  // All paths go to one list file, one UTF-8 path per line, so a single Python process checks the
  // whole batch.
  const fs::path list = scratch / "python-docx-list.txt";
  {
    std::ofstream out(list, std::ios::binary);
    for (const auto& f : files) out << f.u8string() << "\n";
  }
  // -I runs Python in isolated mode, so environment variables and the user's site-packages do not
  // affect the script.
  const auto result = run_program(
      {python.string(), "-I", (client_scripts_dir() / "open_with_python_docx.py").string(), list.string()},
      scratch / "python-docx.log");
  // Exit code 0 or 1 is accepted, and the script's "opened " summary must appear. Any other code
  // or a missing summary means the script itself did not run as expected.
  EXPECT_TRUE(result.exit_code == 0 || result.exit_code == 1) << result.output;
  EXPECT_NE(result.output.find("opened "), std::string::npos) << result.output;
  std::set<std::string> failed;
  std::istringstream lines(result.output);
  // A path matches only when the text after "FAIL " is that exact path followed by a colon. For
  // example, a listed path /t/a does not match the line "FAIL /t/a.docx: …", because "/t/a:"
  // differs from "/t/a.".
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("FAIL ", 0) == 0) {
      for (const auto& f : files) {
        const std::string path = f.u8string();
        if (line.compare(5, path.size() + 1, path + ":") == 0) failed.insert(path);
      }
    }
  return failed;
}

// Every copy opens in python-docx where its source does (sources[i] is the source of copies[i]).
void expect_copies_open_where_sources_do(const fs::path& python, const std::vector<fs::path>& sources,
                                         const std::vector<fs::path>& copies, const fs::path& scratch,
                                         const std::string& copy_kind) {
  // Sources come first and copies after, all in one script run, so python-docx starts only once.
  std::vector<fs::path> both = sources;
  both.insert(both.end(), copies.begin(), copies.end());
  const auto failed = python_docx_failures(python, both, scratch);
  // A copy may fail only where its source fails too. This relies on sources and copies being the
  // same length and aligned by index.
  for (std::size_t i = 0; i < copies.size(); ++i)
    EXPECT_TRUE(!failed.count(copies[i].u8string()) || failed.count(sources[i].u8string()))
        << sources[i] << ": python-docx opens the source but not its " << copy_kind;
}

// Converts the files to PDF in one LibreOffice call with a private profile; returns the files
// that gave no PDF. Each file needs a distinct stem.
std::vector<fs::path> libreoffice_failures(const fs::path& soffice, const std::vector<fs::path>& files,
                                           const fs::path& scratch) {
  // The profile and the PDFs live under scratch, so the conversion keeps its settings and output
  // inside the test's temporary folder.
  const fs::path profile = scratch / "lo-profile";
  const fs::path pdfs = scratch / "pdf";
  fs::create_directories(pdfs);
  // The whole conversion is capped at 540 seconds by timeout(1) when that program exists.
  std::vector<std::string> argv{"/usr/bin/timeout", "540", soffice.string(), "--headless", "--norestore",
                                "-env:UserInstallation=file://" + profile.string(), "--convert-to", "pdf",
                                "--outdir", pdfs.string()};
  // Without /usr/bin/timeout, the first two entries ("timeout" and "540") are dropped, and soffice
  // is called directly.
  if (!fs::exists(argv[0])) argv.erase(argv.begin(), argv.begin() + 2);
  for (const auto& f : files) argv.push_back(f.string());
  const auto result = run_program(argv, scratch / "libreoffice.log");
  EXPECT_EQ(result.exit_code, 0) << result.output;
  std::vector<fs::path> failed;
  for (const auto& f : files) {
    // LibreOffice names each PDF after its input's stem in the one outdir. Two inputs with the
    // same stem would therefore write the same PDF, which is why stems must be distinct.
    const fs::path pdf = pdfs / (f.stem().string() + ".pdf");
    std::error_code ec;
    // A file counts as converted only if its PDF exists and begins with the "%PDF" header.
    if (!fs::is_regular_file(pdf, ec) || read_file(pdf).rfind("%PDF", 0) != 0) failed.push_back(f);
  }
  // The log is reported once for the whole batch, not once per failed file.
  if (!failed.empty()) ADD_FAILURE() << "LibreOffice said:\n" << result.output;
  return failed;
}

// Looks up both clients when constructed; each optional stays empty when its program is not found.
// Tests run whichever client is present and skip only at the end, so failures from an installed
// client are still recorded.
struct Clients {
  explicit Clients(const fs::path& scratch)
      : python(python_with_docx(scratch)), soffice(find_program({"soffice", "libreoffice"})) {}
  // Lists every missing client with its Debian package; an empty string means both are present.
  std::string missing() const {
    std::string m;
    if (!python) m += " python3 with python-docx (Debian package python3-docx);";
    if (!soffice) m += " LibreOffice (Debian package libreoffice-writer-nogui);";
    return m;
  }
  std::optional<fs::path> python;
  std::optional<fs::path> soffice;
};

// ---- Fixtures: every kind of mark in one set of copies ------------------------------------

const char* const kRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rIdH1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
    R"(<Relationship Id="rIdF1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>)"
    R"(<Relationship Id="rIdL1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.com/" TargetMode="External"/>)"
    R"(</Relationships>)";

// Wraps inner XML in a w:-prefixed root that carries kNamespaces. For example, part("hdr", x)
// gives the XML declaration, then "<w:hdr" plus the namespaces, then ">x</w:hdr>".
std::string part(const std::string& root, const std::string& inner) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<w:" + root + kNamespaces +
         ">" + inner + "</w:" + root + ">";
}

// Refers to rIdH1 and rIdF1 from kRels. Every scenario body ends with this section, so each source
// has its header and footer attached.
const char* const kSection =
    R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdH1"/><w:footerReference w:type="default" r:id="rIdF1"/>)"
    R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1134" w:bottom="1134" w:left="1134" w:header="851" w:footer="992" w:gutter="0"/></w:sectPr>)";

// One source document: `name` is its folder and file stem, `body` the document body XML, and
// `findings` the marks asked of its copy.
struct Scenario {
  const char* name;
  std::string body;
  std::vector<Violation> findings;
};

std::vector<Scenario> scenarios() {
  // Three columns of 2000 each, which add up to the table's 6000 width.
  const std::string grid = "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>";
  std::vector<Violation> many;
  // 1001 place-less findings of check 12, alternating between paragraphs 0 and 1. They push the
  // bookmark count past 999, beyond the three digits of names such as _TRV_001.
  for (int i = 0; i < 1001; ++i) many.push_back(finding("", i % 2, false, "", 12));
  // The existing_bookmarks source already holds a _TRV_001 bookmark with id 7.
  // expect_bookmarks_paired therefore fails if the new marks reuse that name or id.
  return {
      {"inside_one_run", p(r("甲乙丙丁戊", "<w:b/>")) + kSection, {finding("丙丁", 0)}},
      {"across_two_runs", p(r("甲乙丙") + r("丁戊", "<w:i/>")) + kSection, {finding("丙丁", 0)}},
      {"twice_in_one_paragraph", p(r("甲乙，丙丁，甲乙")) + kSection, {finding("甲乙", 0)}},
      {"inside_a_hyperlink",
       p(r("见") + R"(<w:hyperlink r:id="rIdL1">)" + r("甲公司网站") + "</w:hyperlink>") + kSection,
       {finding("甲公司", 0)}},
      {"empty_paragraph", p(r("正文")) + p("", "<w:jc w:val=\"both\"/>") + kSection,
       {finding("", 1, false, "", 15)}},
      {"green_highlight_replaced",
       p(r("甲乙丙", R"(<w:color w:val="00B050" w:themeColor="accent6"/><w:highlight w:val="green"/>)")) + kSection,
       {finding("乙", 0, true, "", 4)}},
      {"two_findings_one_paragraph", p(r("第一章 总则")) + kSection,
       {finding("第一章", 0, true, "", 17), finding("", 0, false, "", 14)}},
      {"tab_break_and_several_texts",
       p("<w:r><w:rPr><w:b/></w:rPr><w:t>甲乙</w:t><w:tab/><w:t>丙丁</w:t><w:br/><w:t>戊己</w:t></w:r>") + kSection,
       {finding("乙\t丙", 0), finding("丁\n戊", 0)}},
      {"merged_table_cells",
       p(r("正文")) +
           "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/></w:tblPr>" + grid +
           tr(tc(p(r("甲方")), "<w:vMerge w:val=\"restart\"/>") + tc(p(r("乙方代表")), "<w:gridSpan w:val=\"2\"/>")) +
           tr(tc(p(""), "<w:vMerge/>") + tc(p(r("丙"))) + tc(p(r("丁方")))) + "</w:tbl>" + p("") + kSection,
       {finding("乙方", -1, true, "表格内...乙方代表"), finding("丁方", -1), finding("甲方", -1)}},
      {"header_and_footer", p(r("正文")) + kSection,
       {finding("", -1, false, "页眉：丙公司", 16), finding("丁公司", -1, true, "第1页 丁公司")}},
      {"no_paragraphs", kSection, {finding("", -1, false, "", 2), finding("", -1, false, "", 11)}},
      {"existing_bookmarks",
       p(R"(<w:bookmarkStart w:id="0" w:name="_Toc1"/>)" + r("目录") + R"(<w:bookmarkEnd w:id="0"/>)") +
           p(R"(<w:bookmarkStart w:id="7" w:name="_TRV_001"/>)" + r("旧标记") + R"(<w:bookmarkEnd w:id="7"/>)") +
           kSection,
       {finding("目录", 0), finding("旧标记", 1)}},
      {"more_than_999", p(r("甲")) + p(r("乙")) + kSection, many},
  };
}

// Writes each scenario's source with the shared rels, header and footer, marks it, and checks its
// bookmarks. All copies then go to each client in one batch.
TEST(MarkedCopyClients, EveryKindOfMarkOpensInLibreOfficeAndPythonDocx) {
  TempDir dir;
  Clients clients(dir.path());
  std::vector<fs::path> copies;
  for (auto& s : scenarios()) {
    const fs::path folder = dir / s.name;
    // The output folder must exist before generate_marked_copy writes into it.
    fs::create_directories(folder / "检查报告");
    const fs::path source = write_docx(
        folder / (std::string(s.name) + ".docx"), s.body,
        {{"word/_rels/document.xml.rels", kRels},
         {"word/header1.xml", part("hdr", p(r("页眉：丙公司")))},
         {"word/footer1.xml", part("ftr", p(r("第1页 丁公司")))}});
    // Bookmark names are assigned to the findings before the copy is generated, in every test
    // here.
    assign_bookmark_names(s.findings);
    std::optional<fs::path> copy;
    // When generate_marked_copy gives no result, `copy` stays empty and the assertion below fails
    // for this scenario.
    if (auto marked = generate_marked_copy(source, folder / "检查报告", s.findings)) copy = marked->path;
    ASSERT_TRUE(copy) << s.name;
    expect_bookmarks_paired(*copy);
    copies.push_back(*copy);
  }
  if (clients.python) {
    EXPECT_EQ(python_docx_failures(*clients.python, copies, dir.path()), std::set<std::string>{});
  }
  if (clients.soffice) {
    EXPECT_EQ(libreoffice_failures(*clients.soffice, copies, dir.path()), std::vector<fs::path>{});
  }
  // The skip comes last, so an installed client's failures are already recorded before the test is
  // marked skipped.
  if (!clients.missing().empty()) GTEST_SKIP() << "not installed:" << clients.missing();
}

// A Strict document's copy is written as a transitional package (python-docx opens no other
// kind), with every text as it was and the marks in place.
TEST(MarkedCopyClients, StrictDocumentCopyIsTransitionalAndOpens) {
  TempDir dir;
  Clients clients(dir.path());
  fs::create_directories(dir / "out");
  // Page size and margins are written in pt units, the form of measure carried by this Strict
  // source.
  const std::string section =
      R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdH1"/><w:footerReference w:type="default" r:id="rIdF1"/>)"
      R"(<w:pgSz w:w="595.30pt" w:h="841.90pt"/><w:pgMar w:top="72pt" w:right="72pt" w:bottom="72pt" w:left="72pt"/></w:sectPr>)";
  const fs::path source = write_strict_docx(
      dir / "严格.docx",
      p(r("甲乙丙丁戊", R"(<w:sz w:val="12pt"/>)"), R"(<w:ind w:firstLine="24pt"/>)") + p(r("第二段")) + section,
      {{"word/_rels/document.xml.rels", kRels},
       {"word/header1.xml", part("hdr", p(r("页眉：丙公司")))},
       {"word/footer1.xml", part("ftr", p(r("第1页 丁公司")))}});
  // Three findings: a text mark in paragraph 0, a format mark on paragraph 1, and a text mark
  // found in the header.
  auto findings = std::vector<Violation>{finding("丙丁", 0), finding("", 1, false, "", 14), finding("丙公司", -1)};
  assign_bookmark_names(findings);
  std::optional<fs::path> copy;
  if (auto marked = generate_marked_copy(source, dir / "out", findings)) copy = marked->path;
  ASSERT_TRUE(copy);
  expect_bookmarks_paired(*copy);

  docx::ZipReader zip(*copy);
  // Strict namespaces use purl.oclc.org URIs, so no part of a transitional copy may contain that
  // text.
  for (const auto& name : zip.names()) EXPECT_EQ(zip.read(name)->find("purl.oclc.org"), std::string::npos) << name;
  const docx::Document original(source), marked(*copy);
  EXPECT_TRUE(original.strict());
  EXPECT_FALSE(marked.strict());
  // Marking must leave every paragraph's text unchanged through the conversion.
  EXPECT_EQ(marked.paragraph_texts(), original.paragraph_texts());
  // One bookmark per finding, numbered in finding order.
  EXPECT_EQ(bookmark_names(*copy), (std::vector<std::string>{"_TRV_001", "_TRV_002", "_TRV_003"}));

  if (clients.python) {
    EXPECT_EQ(python_docx_failures(*clients.python, {*copy}, dir.path()), std::set<std::string>{});
  }
  if (clients.soffice) {
    EXPECT_EQ(libreoffice_failures(*clients.soffice, {*copy}, dir.path()), std::vector<fs::path>{});
  }
  if (!clients.missing().empty()) GTEST_SKIP() << "not installed:" << clients.missing();
}

// ---- The corpus: real documents, findings of every kind ------------------------------------

// Findings of every shape the engine makes: format findings on body paragraphs, text findings
// inside body paragraphs (often across runs), table-cell findings found by their text, a
// header or footer finding, a page finding without any place, and a keyword found nowhere.
std::vector<Violation> findings_for(const docx::Document& doc) {
  std::vector<Violation> out;
  const auto& texts = doc.paragraph_texts();
  // Stops adding body findings once 400 are collected, which keeps large corpus documents quick to
  // mark.
  for (std::size_t i = 0; i < texts.size() && out.size() < 400; ++i) {
    const int index = static_cast<int>(i);
    // Every fifth paragraph (0, 5, 10, …) gets a format finding of check 15, with its context.
    if (i % 5 == 0) out.push_back(finding("", index, false, to_utf8(extract_context(texts[i], U"")), 15));
    // Paragraphs 1, 4, 7, … with at least six characters get a text finding. The word is
    // characters 2 to 5; in "甲乙丙丁戊己" it is "丙丁戊己".
    if (i % 3 == 1 && texts[i].size() >= 6) {
      const Text word = texts[i].substr(2, 4);
      out.push_back(finding(to_utf8(word), index, true, to_utf8(extract_context(texts[i], word)), 1));
    }
  }
  // Counts only cell paragraphs of four or more characters, because `||` skips cells++ for shorter
  // ones. At most 30 cell findings are made, each on characters 1 to 3 of the text.
  int cells = 0;
  for (const auto& table : doc.tables())
    for (const auto& row : table.rows)
      for (docx::Element cell : row.cells)
        for (docx::Element para : docx::paragraphs_of(cell)) {
          const Text text = docx::paragraph_text(para);
          if (text.size() < 4 || cells++ >= 30) continue;
          const Text word = text.substr(1, 3);
          out.push_back(finding(to_utf8(word), -1, true, to_utf8(extract_context(text, word)), 9));
        }
  // Adds a page finding (check 2), a header or footer finding (check 16), and a keyword that
  // appears nowhere in the document.
  out.push_back(finding("", -1, false, "", 2));
  out.push_back(finding("", -1, false, "", 16));
  out.push_back(finding("这段文字不在文档里", -1));
  return out;
}

// Every .docx under the corpus, matched case-insensitively so ".DOCX" counts too. The walk stops
// at the first iteration error.
std::vector<fs::path> corpus_documents() {
  std::vector<fs::path> docs;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(kCorpus, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (it->is_regular_file(ec) && ext == ".docx") docs.push_back(it->path());
  }
  // Sorting fixes the order, so folder numbers and the LibreOffice sample are the same on every
  // run.
  std::sort(docs.begin(), docs.end());
  return docs;
}

TEST(MarkedCopyClients, CorpusCopiesKeepTheirTextPairTheirBookmarksAndOpen) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "corpus folder not found: " << kCorpus.string();
  TempDir dir;
  Clients clients(dir.path());
  std::vector<fs::path> sources, copies;
  for (const fs::path& source : corpus_documents()) {
    // A file the Document constructor rejects with Error is skipped here.
    std::unique_ptr<docx::Document> original;
    try {
      original = std::make_unique<docx::Document>(source);
    } catch (const Error&) {
      continue;  // refused by the engine as well: no marked copy is ever asked for
    }
    std::vector<Violation> findings = findings_for(*original);
    // Each folder is named after the number of copies made so far, so every copy gets its own
    // folder.
    const fs::path folder = dir / std::to_string(copies.size());
    fs::create_directories(folder);
    assign_bookmark_names(findings);
    std::optional<fs::path> copy;
    std::vector<std::string> unplaced;
    try {
      if (auto marked = generate_marked_copy(source, folder, findings)) {
        copy = marked->path;
        unplaced = marked->unplaced;
      }
    } catch (const Error& e) {
      ADD_FAILURE() << source << ": " << e.what();
      continue;
    }
    ASSERT_TRUE(copy) << source;
    // Every finding, including the keyword found nowhere, must leave `unplaced` empty.
    ASSERT_EQ(unplaced, std::vector<std::string>{}) << source;
    // Only this tool's _TRV_ bookmarks are checked, because corpus documents may bring broken
    // bookmarks of their own.
    expect_bookmarks_paired(*copy, "_TRV_");

    // Marks change formatting only: every body paragraph keeps its text, and one without runs
    // of its own gains at most the note. (A document without any paragraph to mark gains new
    // ones for its findings.)
    docx::Document marked(*copy);
    const auto& before = original->paragraph_texts();
    const auto& after = marked.paragraph_texts();
    // The paragraph count must match only when the source had paragraphs. When `before` is empty,
    // the loop below does nothing.
    if (!before.empty()) {
      ASSERT_EQ(after.size(), before.size()) << source;
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (after[i] == before[i]) continue;
      // A changed paragraph is accepted only if it had no runs in the source, its new text begins
      // with the old one, and it ends with "】".
      EXPECT_TRUE(docx::runs_of(original->paragraphs()[i]).empty() && after[i].rfind(before[i], 0) == 0 &&
                  after[i].back() == U'】')
          << source << " paragraph " << i << ": " << to_utf8(before[i]) << " -> " << to_utf8(after[i]);
    }
    sources.push_back(source);
    copies.push_back(*copy);
  }
  ASSERT_FALSE(copies.empty()) << "no document of the corpus could be opened";

  // A copy may only fail where python-docx already fails on its source.
  if (clients.python) expect_copies_open_where_sources_do(*clients.python, sources, copies, dir.path(), "marked copy");
  if (clients.soffice) {
    // A spread of twelve, renamed to distinct stems for the one output folder.
    std::vector<fs::path> sample;
    // Takes every step-th copy, up to twelve. For example, 30 copies give step 2 and indices 0, 2,
    // …, 22; five copies give step 1 and all five.
    const std::size_t step = std::max<std::size_t>(1, copies.size() / 12);
    fs::create_directories(dir / "sample");
    for (std::size_t i = 0; i < copies.size() && sample.size() < 12; i += step) {
      // Renaming to copyN gives each sample a distinct stem, which libreoffice_failures needs for
      // its single output folder.
      sample.push_back(dir / "sample" / ("copy" + std::to_string(i) + ".docx"));
      fs::copy_file(copies[i], sample.back());
    }
    for (const auto& f : libreoffice_failures(*clients.soffice, sample, dir.path())) ADD_FAILURE() << f;
  }
  if (!clients.missing().empty()) GTEST_SKIP() << "not installed:" << clients.missing();
}

// ---- The anonymity audit's marks and the clean copy -----------------------------------------

TEST(MarkedCopyClients, AuditMarksAndTheCleanCopyOpenInLibreOfficeAndPythonDocx) {
  TempDir dir;
  Clients clients(dir.path());
  const fs::path source = identified_bid(dir / "bid.docx");
  fs::create_directories(dir / "out");
  docx::Document doc(source);
  AuditOptions options;
  // The audit looks for this company name, which gives it matches beyond the check's own finding.
  options.sensitive_words = {T("甲公司")};
  AuditResult audit = run_anonymity_audit(doc, options);
  // Marks in a header's text box, a footnote, a comment and deleted text, beside a check's own.
  std::vector<Violation> findings = {finding("投标文件正文", 0)};
  // Passing the audit findings lets one call number them together with the check finding, so the
  // names do not collide.
  assign_bookmark_names(findings, &audit.findings);
  std::optional<fs::path> marked;
  if (auto copy = generate_marked_copy(doc, dir / "out", findings, {}, {}, &audit.findings)) marked = copy->path;
  ASSERT_TRUE(marked);
  // At least four audit findings must have a bookmark: the header text box, footnote, comment and
  // deleted-text places.
  EXPECT_GE(std::count_if(audit.findings.begin(), audit.findings.end(),
                          [](const AuditFinding& f) { return !f.bookmark_name.empty(); }),
            4);
  expect_bookmarks_paired(*marked);
  // Each of these parts must contain an audit bookmark, identified by the "_TRV_A" prefix.
  for (const char* part : {"word/header1.xml", "word/footnotes.xml", "word/comments.xml"})
    EXPECT_NE(read_zip_entry(*marked, part).find("_TRV_A"), std::string::npos) << part;
  // The clean copy is built from the same source and written into the same output folder.
  const fs::path clean = write_clean_copy(source, dir / "out", source).path;

  const std::vector<fs::path> copies = {*marked, clean};
  if (clients.python) {
    EXPECT_EQ(python_docx_failures(*clients.python, copies, dir.path()), std::set<std::string>{});
  }
  if (clients.soffice) {
    EXPECT_EQ(libreoffice_failures(*clients.soffice, copies, dir.path()), std::vector<fs::path>{});
  }
  if (!clients.missing().empty()) GTEST_SKIP() << "not installed:" << clients.missing();
}

// ---- The corrected copy -----------------------------------------------------------------------

// Pages of a PDF as LibreOffice writes it: one "/Type /Page" object per page (the space may
// be left out).
int pdf_pages(const fs::path& pdf) {
  // Counts each "/Type" followed by optional spaces or line breaks and then "/Page" not followed
  // by "s". "/Type /Page" and "/Type/Page" count, while the "/Type /Pages" tree node does not.
  const std::string text = read_file(pdf);
  int pages = 0;
  for (std::size_t at = text.find("/Type"); at != std::string::npos; at = text.find("/Type", at + 1)) {
    std::size_t k = at + 5;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\n' || text[k] == '\r')) ++k;
    if (text.compare(k, 5, "/Page") == 0 && (k + 5 >= text.size() || text[k + 5] != 's')) ++pages;
  }
  return pages;
}

// Every corrected copy of the corpus opens in python-docx where its source does; a spread of
// twelve, with their sources, converts in LibreOffice, and their page counts are printed side
// by side (a cured size or spacing moves pages, by design).
TEST(FixedCopyClients, CorpusCorrectedCopiesOpenInLibreOfficeAndPythonDocx) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "corpus folder not found: " << kCorpus.string();
  TempDir dir;
  Clients clients(dir.path());
  std::vector<fs::path> sources, copies;
  for (const fs::path& source : corpus_documents()) {
    const fs::path folder = dir / std::to_string(copies.size());
    fs::create_directories(folder);
    try {
      // The copy is pushed only after generate_fixed_copy returns, and the source right after it.
      // A throw therefore adds to neither list, which keeps them aligned.
      copies.push_back(generate_fixed_copy(source, folder, CheckConfig{}).path);
      sources.push_back(source);
    } catch (const Error&) {
      // A file the engine refuses has no copy.
    }
  }
  ASSERT_FALSE(copies.empty());
  if (clients.python)
    expect_copies_open_where_sources_do(*clients.python, sources, copies, dir.path(), "corrected copy");
  if (clients.soffice) {
    std::vector<fs::path> sample;
    const std::size_t step = std::max<std::size_t>(1, copies.size() / 12);
    fs::create_directories(dir / "sample");
    // Each sampled index adds a pair, sourceN then fixedN; the cap of 24 allows twelve pairs.
    for (std::size_t i = 0; i < copies.size() && sample.size() < 24; i += step) {
      sample.push_back(dir / "sample" / ("source" + std::to_string(i) + ".docx"));
      fs::copy_file(sources[i], sample.back());
      sample.push_back(dir / "sample" / ("fixed" + std::to_string(i) + ".docx"));
      fs::copy_file(copies[i], sample.back());
    }
    const auto failed = libreoffice_failures(*clients.soffice, sample, dir.path());
    // Even positions hold sources and the following odd positions their corrected copies.
    for (std::size_t k = 0; k + 1 < sample.size(); k += 2) {
      const bool source_failed = std::find(failed.begin(), failed.end(), sample[k]) != failed.end();
      const bool copy_failed = std::find(failed.begin(), failed.end(), sample[k + 1]) != failed.end();
      // A corrected copy may fail to convert only where its source fails too.
      EXPECT_TRUE(!copy_failed || source_failed) << sample[k + 1];
      if (source_failed || copy_failed) continue;
      EXPECT_GT(pdf_pages(dir / "pdf" / (sample[k + 1].stem().string() + ".pdf")), 0) << sample[k + 1];
      std::cout << "pages " << pdf_pages(dir / "pdf" / (sample[k].stem().string() + ".pdf")) << " -> "
                << pdf_pages(dir / "pdf" / (sample[k + 1].stem().string() + ".pdf")) << "  "
                << sources[std::stoul(sample[k].stem().string().substr(6))].filename().u8string() << "\n";
    }
  }
  // The skip comes after the checks, so a client that is installed still reports its failures.
  if (!clients.missing().empty()) GTEST_SKIP() << "not installed:" << clients.missing();
}

}  // namespace
}  // namespace trv
