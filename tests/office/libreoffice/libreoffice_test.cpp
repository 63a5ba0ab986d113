// The real LibreOffice: one office process serves every test of this program, as it serves
// every document of a run. Skipped where LibreOffice or its Python bridge is not installed.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "office/doc_converter.h"
#include "office/libreoffice_session.h"
#include "office/page_locator.h"
#include "tests/support/docx_builder.h"

namespace trv::office {
namespace {

namespace fs = std::filesystem;
using trv::testing::p;
using trv::testing::r;
using trv::testing::tbl;
using trv::testing::tc;
using trv::testing::tr;

bool process_exists(int pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }
bool group_exists(int pgid) { return ::kill(-pgid, 0) == 0 || errno != ESRCH; }
// Killed members of a group take a moment to be gone: true once none is left, within a limit.
bool group_ends(int pgid) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (group_exists(pgid)) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class LibreOfficeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = std::make_shared<LibreOfficeSession>();
    try {
      // A conversion of nothing starts the process; its failure says whether LibreOffice is there.
      session_->layout("/nonexistent/none.docx", 100, {});
    } catch (const OfficeUnavailable& e) {
      unavailable_ = e.what();
    } catch (const trv::Error&) {
    }
  }
  static void TearDownTestSuite() { session_.reset(); }
  void SetUp() override {
    if (!unavailable_.empty()) GTEST_SKIP() << unavailable_;
  }

  OfficePlatform platform() {
    OfficePlatform platform = system_platform();
    platform.windows = false;
    platform.temp_dir = dir_.path();
    platform.diagnostics = &log_;
    platform.suite = session_;
    platform.suite_layout = true;
    return platform;
  }

  static std::shared_ptr<LibreOfficeSession> session_;
  static std::string unavailable_;
  trv::testing::TempDir dir_;
  std::ostringstream log_;
};

std::shared_ptr<LibreOfficeSession> LibreOfficeTest::session_;
std::string LibreOfficeTest::unavailable_;

const std::string kPageBreak = "<w:r><w:br w:type=\"page\"/></w:r>";

TEST_F(LibreOfficeTest, PagesOfParagraphsAndTablesAndABlankPageFromTheLayout) {
  // Page 2 holds nothing but the end of a paragraph that breaks the page.
  const std::string body = p(r("第一页")) + p(kPageBreak) + p(kPageBreak) + p(r("第三页")) +
                           tbl(tr(tc(p(r("格一"))) + tc(p(r("格二"))))) + p(r("表后"));
  PageLocator locator(trv::testing::write_docx(dir_ / "分页.docx", body), platform());
  ASSERT_TRUE(locator.locate()) << locator.status_message;
  EXPECT_EQ(locator.status_message, "已连接LibreOffice，按其版面定位页码");
  EXPECT_EQ(locator.pages.total, 3);
  // (A paragraph holding only a page break ends on the page before the break in LibreOffice,
  // on the page after it in Word; either way page 2 holds no content.)
  EXPECT_EQ(locator.pages.paragraphs.at(0), 1);
  EXPECT_EQ(locator.pages.paragraphs.at(3), 3);
  EXPECT_EQ(locator.pages.paragraphs.at(4), 3);
  EXPECT_EQ(locator.pages.tables, (PageMap{{0, 3}}));
  EXPECT_EQ(locator.pages.blank, (std::vector<int>{2}));
}

// The second section restarts its numbering at 1 after page 1: LibreOffice lays an empty page
// between them (page 1 must stay on the right), which Word does not. It is no blank page of
// the document, and the contents page is page 2.
TEST_F(LibreOfficeTest, AnEmptyPageTheSuiteAddsIsLeftOut) {
  const std::string restart = "<w:pgNumType w:start=\"1\"/>";
  const std::string body = p(r("封面"), "<w:sectPr>" + restart + "</w:sectPr>") + p(r("目录")) + p(r("正文")) +
                           "<w:sectPr>" + restart + "</w:sectPr>";
  const fs::path file = trv::testing::write_docx(dir_ / "封面.docx", body);
  const SuiteLayout laid = session_->layout(fs::absolute(file), 100, {});
  EXPECT_EQ(laid.total_pages, 3);
  EXPECT_EQ(laid.inserted_pages, (std::vector<int>{2}));
  PageLocator locator(file, platform());
  ASSERT_TRUE(locator.locate()) << locator.status_message;
  EXPECT_EQ(locator.pages.total, 2);
  EXPECT_EQ(locator.pages.paragraphs, (PageMap{{0, 1}, {1, 2}, {2, 2}}));
  EXPECT_TRUE(locator.pages.blank.empty());
}

TEST_F(LibreOfficeTest, AStopInTheMiddleOfTheWalkEndsInTheEstimateAndTheProcessServesOn) {
  std::string body;
  for (int i = 0; i < 250; ++i) body += p(r("段落" + std::to_string(i)));
  const fs::path docx = trv::testing::write_docx(dir_ / "长文.docx", body);
  const int starts = session_->starts();
  const auto pid = session_->office_pid();

  PageLocator stopped(docx, platform());
  std::vector<int> done;
  stopped.progress_callback = [&](int d, int, const std::string&) { done.push_back(d); };
  stopped.should_stop = [&] { return done.size() == 1; };
  EXPECT_FALSE(stopped.locate());
  EXPECT_EQ(done, (std::vector<int>{100}));
  EXPECT_EQ(stopped.mode, PageMode::estimate);
  EXPECT_NE(stopped.status_message.find("用户中止"), std::string::npos);

  PageLocator again(docx, platform());
  done.clear();
  again.progress_callback = [&](int d, int, const std::string&) { done.push_back(d); };
  EXPECT_TRUE(again.locate()) << again.status_message;
  EXPECT_EQ(done, (std::vector<int>{100, 200, 250}));
  EXPECT_EQ(session_->starts(), starts);
  EXPECT_EQ(session_->office_pid(), pid);
}

TEST_F(LibreOfficeTest, AFileItCannotOpenFailsClearlyAndTheNextOneConverts) {
  const fs::path broken = dir_ / "损坏.doc";
  std::ofstream(broken, std::ios::binary) << std::string("\xD0\xCF\x11\xE0 not a document", 20);
  try {
    convert_to_docx(broken, platform());
    ADD_FAILURE() << "converted a broken file";
  } catch (const ConversionError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("文档转换失败：", 0), 0u) << e.what();
  }
  EXPECT_FALSE(fs::exists(dir_ / ("损坏_converted_" + std::to_string(platform().pid) + ".docx")));

  const fs::path wps = fs::path(TRV_SOURCE_DIR) / ".." / "shared" / "corpus" / "wps_chumxiao_chunxiao1" / "1.wps";
  if (!fs::exists(wps)) GTEST_SKIP() << "the shared corpus is absent";
  const fs::path docx = convert_to_docx(wps, platform());
  EXPECT_EQ(docx.parent_path(), dir_.path());
  PageLocator locator(docx, platform());
  EXPECT_TRUE(locator.locate()) << locator.status_message;
  EXPECT_GE(locator.pages.total, 1);
  cleanup_temp_file(docx, wps);
}

// LibreOffice's server aborts on loading a document with comments: it lays out a copy without
// them, and the process serves on.
TEST_F(LibreOfficeTest, ADocumentWithCommentsIsLaidOut) {
  const fs::path commented = fs::path(TRV_SOURCE_DIR) / ".." / "shared" / "corpus" / "lib_pandoc" / "comments.docx";
  if (!fs::exists(commented)) GTEST_SKIP() << "the shared corpus is absent";
  const int starts = session_->starts();
  const SuiteLayout layout = session_->layout(commented, 100, {});
  EXPECT_EQ(layout.total_pages, 1);
  ASSERT_FALSE(layout.items.empty());
  EXPECT_EQ(layout.items.front().paragraph.page, 1);
  EXPECT_EQ(session_->starts(), starts);
}

TEST_F(LibreOfficeTest, EndingTheSessionLeavesNoProcessAndNoFolder) {
  auto office_folders = [] {
    std::set<fs::path> found;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
      if (entry.path().filename().string().rfind("trelvane-office-", 0) == 0) found.insert(entry.path());
    return found;
  };
  const std::set<fs::path> before = office_folders();
  LibreOfficeSession own;
  const fs::path docx = trv::testing::write_docx(dir_ / "短.docx", p(r("一")));
  own.layout(docx, 100, {});
  const int pid = own.office_pid().value();
  EXPECT_TRUE(process_exists(pid));
  EXPECT_EQ(office_folders().size(), before.size() + 1);
  own.end();
  // The office process led a process group of its own: none of its members is left.
  EXPECT_TRUE(group_ends(pid));
  EXPECT_FALSE(own.office_pid());
  EXPECT_EQ(office_folders(), before);
}

TEST_F(LibreOfficeTest, ADocumentThatGivesNoAnswerInTimeIsGivenUpAndTheProcessRestarted) {
  LibreOfficeSetup setup;
  setup.answer_limit = std::chrono::seconds(0);
  LibreOfficeSession impatient(setup);
  const fs::path docx = trv::testing::write_docx(dir_ / "短.docx", p(r("一")));
  EXPECT_THROW(impatient.layout(docx, 100, {}), OfficeLost);
  EXPECT_FALSE(impatient.office_pid());
  EXPECT_THROW(impatient.layout(docx, 100, {}), OfficeLost);
  EXPECT_EQ(impatient.starts(), 2);
}

}  // namespace
}  // namespace trv::office
