// The driver's fixed order and its stop points, over a document that every check finds fault with.
#include <gtest/gtest.h>

#include "tests/engine/layout_fixture.h"

namespace trv::testing {
namespace {

std::vector<int> check_ids(const std::vector<Violation>& violations) {
  std::vector<int> ids;
  for (const auto& v : violations) ids.push_back(v.check_id);
  return ids;
}

class DriverOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    config.sensitive_words = {T("甲公司")};
    // The character sweep's checks stay off so that only the checks around it speak.
    config.enabled_checks = {1, 2, 3, 5, 9, 10, 11, 12, 14, 15, 16, 17, 18};
    pages.paragraphs = {{0, 1}};
    pages.blank = {2};
    pages.shapes = {{0, 1}};
    pages.section_starts = {{0, 1}};
    pages.total = 3;
    const std::string base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string body =
        p(r("一、 甲公司(投标人)"), R"(<w:jc w:val="center"/><w:spacing w:before="240" w:line="240"/>)") +
        p(r("（一）说明")) +
        "<w:sectPr>" R"(<w:headerReference w:type="default" r:id="rIdH1"/>)"
        R"(<w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/>)"
        R"(<w:pgMar w:top="1440" w:bottom="1134" w:left="1134" w:right="1134"/>)"
        "</w:sectPr>";
    path = write_docx(
        dir / "order.docx", body,
        {{"word/_rels/document.xml.rels",
          std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") +
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
              R"(<Relationship Id="rIdH1" Type=")" + base + R"(header" Target="header1.xml"/></Relationships>)"},
         {"word/header1.xml", std::string("<w:hdr") + kNamespaces + ">" + p(r("某公司")) + "</w:hdr>"}});
  }

  // Checks the document with a stop test that says yes from its `poll`-th question on (0: never).
  // With the character sweep off, the driver asks only at its stop points.
  CheckResult check_stopping_from(int poll) {
    FormatChecker checker(config, pages);
    int polls = 0;
    if (poll > 0) checker.set_stop_test([&polls, poll] { return ++polls >= poll; });
    return checker.check(path);
  }

  TempDir dir;
  CheckConfig config;
  PageMaps pages;
  std::filesystem::path path;
};

TEST_F(DriverOrder, EveryCheckInTheFixedOrder) {
  const auto result = check_stopping_from(0);
  EXPECT_EQ(check_ids(result.violations), (std::vector<int>{1, 2, 3, 5, 9, 10, 11, 12, 14, 15, 16, 17, 18}));
  EXPECT_EQ(result.file_name, "order.docx");
  EXPECT_EQ(result.total_pages, 3);
}

TEST_F(DriverOrder, StopPointBFollowsTheBlankPageCheck) {
  const auto result = check_stopping_from(2);
  EXPECT_EQ(check_ids(result.violations), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_TRUE(result.file_name.empty());
}

TEST_F(DriverOrder, StopPointCFollowsTheLineSpacingCheck) {
  const auto result = check_stopping_from(3);
  EXPECT_EQ(check_ids(result.violations), (std::vector<int>{1, 2, 3, 5, 9, 10, 11, 12}));
  EXPECT_TRUE(result.file_name.empty());
}

TEST_F(DriverOrder, NoStopPointAfterC) {
  const auto result = check_stopping_from(4);  // a stop asked for after C is not honoured
  EXPECT_EQ(result.violations.size(), 13u);
  EXPECT_EQ(result.file_name, "order.docx");
}

TEST_F(DriverOrder, DisabledChecksRecordNothing) {
  config.enabled_checks = {16, 18};
  const auto result = check_stopping_from(0);
  EXPECT_EQ(check_ids(result.violations), (std::vector<int>{16, 18}));
}

}  // namespace
}  // namespace trv::testing
