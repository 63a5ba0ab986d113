#include "engine/anonymity_audit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/audit_fixture.h"

namespace trv::testing {
namespace {

using Parts = std::map<std::string, std::string>;

struct Audited {
  AuditResult result;
  std::unique_ptr<docx::Document> doc;  // keeps the findings' paragraphs alive
};

Audited audit(const std::string& body, Parts parts, AuditOptions options = {}, const std::string& before_body = "") {
  static TempDir dir;
  static int n = 0;
  const auto path = dir / ("a" + std::to_string(n++) + ".docx");
  parts["word/document.xml"] = audit_document_xml(body, before_body);
  write_docx(path, "", std::move(parts));
  Audited out;
  out.doc = std::make_unique<docx::Document>(path);
  out.result = run_anonymity_audit(*out.doc, options);
  return out;
}

AuditOptions words(std::vector<std::string> list) {
  AuditOptions o;
  for (const auto& w : list) o.sensitive_words.push_back(T(w));
  return o;
}

std::vector<std::string> places_of(const AuditResult& r, AuditCategory category) {
  std::vector<std::string> out;
  for (const auto& f : r.findings)
    if (f.category == category) out.push_back(to_utf8(f.place));
  return out;
}

const AuditFinding* first_of(const AuditResult& r, AuditCategory category) {
  for (const auto& f : r.findings)
    if (f.category == category) return &f;
  return nullptr;
}

std::string drawing(const std::string& graphic_data, const std::string& doc_pr = R"(id="1" name="图片 1")") {
  return R"(<w:r><w:drawing><wp:inline><wp:docPr )" + doc_pr +
         R"(/><a:graphic><a:graphicData>)" + graphic_data + R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
}

std::string text_box(const std::string& paragraphs) {
  return R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor><wp:docPr id="2" name="文本框 2"/>)"
         R"(<a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>)" +
         paragraphs +
         R"(</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>)"
         R"(<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>)" +
         paragraphs + R"(</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>)";
}

// One hiding place of a sensitive word: the body, the side parts, and where it must be found.
struct HidingPlace {
  const char* name;
  std::string body;
  Parts parts;
  const char* place;
  int page;
};

TEST(AnonymityAudit, FindsTheWordInEveryHidingPlaceWithItsPlaceAndPage) {
  const std::string sect2 = R"(<w:p><w:pPr><w:sectPr>)" + std::string(R"(<w:headerReference w:type="default" r:id="rH"/>)") +
                            R"(</w:sectPr></w:pPr></w:p>)";
  const std::string plain = p(r("正文"));
  const std::vector<HidingPlace> cases = {
      {"default header of section 1",
       plain + R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)",
       {{"word/_rels/document.xml.rels", rels_xml({{"rH", "header", "header1.xml"}})},
        {"word/header1.xml", w_part("hdr", p(r("甲公司")))}},
       "页眉（第1节，默认）", 0},
      {"first-page footer of section 2",
       sect2 + plain + R"(<w:sectPr><w:footerReference w:type="first" r:id="rF"/></w:sectPr>)",
       {{"word/_rels/document.xml.rels", rels_xml({{"rH", "header", "header1.xml"}, {"rF", "footer", "footer2.xml"}})},
        {"word/header1.xml", w_part("hdr", p(r("无")))},
        {"word/footer2.xml", w_part("ftr", p(r("甲公司")))}},
       "页脚（第2节，首页）", 0},
      {"unused header part",
       plain,
       {{"word/_rels/document.xml.rels", rels_xml({{"rH", "header", "header3.xml"}})},
        {"word/header3.xml", w_part("hdr", p(r("甲公司")))}},
       "页眉（未使用：header3.xml）", 0},
      {"text box inside a header",
       plain + R"(<w:sectPr><w:headerReference w:type="even" r:id="rH"/></w:sectPr>)",
       {{"word/_rels/document.xml.rels", rels_xml({{"rH", "header", "header1.xml"}})},
        {"word/header1.xml", w_part("hdr", p(text_box(p(r("甲公司")))))}},
       "页眉（第1节，偶数页） / 文本框", 0},
      {"footnote, numbered without the separators, on the page of its reference",
       plain + p(r("见注") + R"(<w:r><w:footnoteReference w:id="2"/></w:r>)"),
       {{"word/_rels/document.xml.rels", rels_xml({{"rN", "footnotes", "footnotes.xml"}})},
        {"word/footnotes.xml",
         w_part("footnotes", R"(<w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>)"
                             R"(<w:footnote w:id="1">)" + p(r("无关")) + "</w:footnote>" +
                             R"(<w:footnote w:id="2">)" + p(r("甲公司")) + "</w:footnote>")}},
       "脚注 2", 3},
      {"endnote",
       plain,
       {{"word/_rels/document.xml.rels", rels_xml({{"rE", "endnotes", "endnotes.xml"}})},
        {"word/endnotes.xml", w_part("endnotes", R"(<w:endnote w:id="1">)" + p(r("甲公司")) + "</w:endnote>")}},
       "尾注 1", 0},
      {"comment on the page of its reference",
       p(r("被批注") + R"(<w:r><w:commentReference w:id="7"/></w:r>)"),
       {{"word/_rels/document.xml.rels", rels_xml({{"rC", "comments", "comments.xml"}})},
        {"word/comments.xml", w_part("comments", R"(<w:comment w:id="7" w:author="x">)" + p(r("甲公司")) + "</w:comment>")}},
       "批注 1", 2},
      {"text box in the body, read once although its fallback repeats it", plain + p(text_box(p(r("甲公司")))), {},
       "文本框", 3},
      {"picture description", plain + p(drawing("", R"(id="1" name="图片 1" descr="甲公司厂房")")), {}, "图片说明", 3},
      {"chart", plain + p(drawing(R"(<c:chart r:id="rCh"/>)")),
       {{"word/_rels/document.xml.rels", rels_xml({{"rCh", "chart", "charts/chart1.xml"}})},
        {"word/charts/chart1.xml",
         R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:ser><c:tx><c:v>甲公司产值</c:v></c:tx></c:ser></c:chart></c:chartSpace>)"}},
       "图表", 3},
      {"SmartArt", plain + p(drawing(R"(<dgm:relIds r:dm="rD" r:lo="x" r:qs="y" r:cs="z"/>)")),
       {{"word/_rels/document.xml.rels", rels_xml({{"rD", "diagramData", "diagrams/data1.xml"}})},
        {"word/diagrams/data1.xml",
         R"(<dgm:dataModel xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><dgm:ptLst><dgm:pt><dgm:t><a:p><a:r><a:t>甲公司</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst></dgm:dataModel>)"}},
       "SmartArt", 3},
      {"hyperlink target", plain + p(R"(<w:hyperlink r:id="rL">)" + r("官网") + "</w:hyperlink>"),
       {{"word/_rels/document.xml.rels", rels_xml({{"rL", "hyperlink", "http://甲公司.example/", true}})}},
       "超链接地址", 3},
      {"field code", plain + p(R"(<w:r><w:instrText xml:space="preserve"> DOCPROPERTY 甲公司 </w:instrText></w:r>)"), {},
       "域代码", 3},
      {"deleted text of a tracked change",
       plain + p(R"(<w:del w:id="1" w:author="x"><w:r><w:delText>甲公司</w:delText></w:r></w:del>)"), {},
       "修订中删除的文字", 3},
      {"inserted text of a tracked change", plain + p(R"(<w:ins w:id="1" w:author="x">)" + r("甲公司") + "</w:ins>"), {},
       "修订中插入的文字", 3},
      {"hidden text", plain + p(r("甲公司", "<w:vanish/>")), {}, "隐藏文字", 3},
      {"block content control", plain + R"(<w:sdt><w:sdtPr><w:alias w:val="投标人"/></w:sdtPr><w:sdtContent>)" +
                                    p(r("甲公司")) + "</w:sdtContent></w:sdt>",
       {}, "内容控件", 2},  // the page of the body paragraph before it
      {"table inside a table cell", plain + tbl(tr(tc(tbl(tr(tc(p(r("甲公司")))))))), {}, "嵌套表格", 0},
      {"document variable", plain,
       {{"word/_rels/document.xml.rels", rels_xml({{"rS", "settings", "settings.xml"}})},
        {"word/settings.xml", w_part("settings", R"(<w:docVars><w:docVar w:name="bidder" w:val="甲公司"/></w:docVars>)")}},
       "文档变量", 0},
      {"embedded object name", plain + p(R"(<w:r><w:object><o:OLEObject ProgID="Excel.Sheet.12" r:id="rO"/></w:object></w:r>)"),
       {{"word/_rels/document.xml.rels", rels_xml({{"rO", "package", "embeddings/甲公司报价.bin"}})}},
       "内嵌对象", 3},
      {"custom XML part", plain,
       {{"customXml/item1.xml", R"(<root><bidder name="甲公司"/></root>)"}}, "自定义XML（customXml/item1.xml）", 0},
      {"glossary document", plain,
       {{"word/_rels/document.xml.rels", rels_xml({{"rG", "glossaryDocument", "glossary/document.xml"}})},
        {"word/glossary/document.xml",
         w_part("glossaryDocument", "<w:docParts><w:docPart><w:docPartBody>" + p(r("甲公司")) +
                                        "</w:docPartBody></w:docPart></w:docParts>")}},
       "构建基块", 0},
      {"document title", plain,
       {{"_rels/.rels", package_rels_with_properties()},
        {"docProps/core.xml", core_properties("<dc:title>甲公司投标书</dc:title>")}},
       "文档属性", 0},
  };
  AuditOptions options = words({"甲公司"});
  options.page_map = {{0, 2}, {1, 3}};
  for (const auto& c : cases) {
    const auto audited = audit(c.body, c.parts, options);
    const auto places = places_of(audited.result, AuditCategory::sensitive_word);
    ASSERT_EQ(places.size(), 1u) << c.name << ": " << (places.empty() ? "" : places[0]);
    EXPECT_EQ(places[0], c.place) << c.name;
    const auto* f = first_of(audited.result, AuditCategory::sensitive_word);
    EXPECT_EQ(f->page, c.page) << c.name;
    EXPECT_EQ(f->keyword, T("甲公司")) << c.name;
    EXPECT_EQ(to_utf8(f->description), "发现敏感词：「甲公司」") << c.name;
    EXPECT_TRUE(audited.result.unreadable.empty()) << c.name << ": " << audited.result.unreadable[0];
  }
}

TEST(AnonymityAudit, LeavesTheBodyAndItsTablesToTheSensitiveWordCheck) {
  const std::string body = p(r("甲公司")) + p(R"(<w:hyperlink r:id="x">)" + r("甲公司") + "</w:hyperlink>") +
                           tbl(tr(tc(p(r("甲公司")))));
  const auto audited = audit(body, {}, words({"甲公司"}));
  EXPECT_TRUE(places_of(audited.result, AuditCategory::sensitive_word).empty());
}

TEST(AnonymityAudit, SearchesTheFileNameAndFindsEveryOccurrence) {
  AuditOptions options = words({"甲", ""});
  options.file_name = "甲公司与甲方.docx";
  const auto audited = audit(p(r("正文")), {}, options);
  const auto places = places_of(audited.result, AuditCategory::sensitive_word);
  EXPECT_EQ(places, (std::vector<std::string>{"文件名", "文件名"}));
}

TEST(AnonymityAudit, ReportsDocumentPropertiesWithoutAWordList) {
  const Parts parts = {
      {"_rels/.rels", package_rels_with_properties()},
      {"docProps/core.xml",
       core_properties("<dc:creator>张三</dc:creator><cp:lastModifiedBy>李四</cp:lastModifiedBy><dc:subject> </dc:subject>")},
      {"docProps/app.xml", app_properties("<Template>C:\\Users\\zhang\\AppData\\投标.dotm</Template>"
                                          "<Company>甲建设集团</Company><Manager>王五</Manager>")},
      {"docProps/custom.xml", custom_properties("投标单位", "甲建设集团")},
  };
  const auto audited = audit(p(r("正文")), parts);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& f : audited.result.findings)
    got.emplace_back(audit_category_name(f.category), to_utf8(f.description));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"author", "文档属性「作者」：张三"},
      {"author", "文档属性「最后修改者」：李四"},
      {"company", "文档属性「单位」：甲建设集团"},
      {"company", "文档属性「经理」：王五"},
      {"user_path", "文档属性「模板」：C:\\Users\\zhang\\AppData\\投标.dotm"},
      {"property", "自定义属性「投标单位」：甲建设集团"},
  };
  EXPECT_EQ(got, expected);
}

// WPS and Word set custom properties of their own (build, template and document ids): they
// name no one and are not reported; a property a person set still is.
TEST(AnonymityAudit, CustomPropertiesOfTheOfficeProgramsAreNoIdentity) {
  std::string custom = custom_properties("投标单位", "甲建设集团");
  const std::string suite_set =
      R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="3" name="KSORubyTemplateID"><vt:lpwstr>6</vt:lpwstr></property>)"
      R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="4" name="KSOProductBuildVer"><vt:lpwstr>2052-11.1.0.14309</vt:lpwstr></property>)"
      R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="5" name="KSOTemplateUUID"><vt:lpwstr>v1.0_mb_abc</vt:lpwstr></property>)"
      R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="6" name="ICV"><vt:lpwstr>8F3A6E2B</vt:lpwstr></property>)"
      R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="7" name="_TemplateID"><vt:lpwstr>TC012345</vt:lpwstr></property>)";
  custom.insert(custom.find("</Properties>"), suite_set);
  const Parts parts = {{"_rels/.rels", package_rels_with_properties()}, {"docProps/custom.xml", custom}};
  const auto audited = audit(p(r("正文")), parts);
  std::vector<std::string> got;
  for (const auto& f : audited.result.findings) got.push_back(to_utf8(f.description));
  EXPECT_EQ(got, (std::vector<std::string>{"自定义属性「投标单位」：甲建设集团"}));
}

TEST(AnonymityAudit, ReportsCommentAndRevisionAuthorsAndThePeoplePart) {
  const std::string body =
      p(R"(<w:ins w:id="1" w:author="张三" w:date="2024-01-01T00:00:00Z">)" + r("新") + "</w:ins>" +
        R"(<w:del w:id="2" w:author="张三"><w:r><w:delText>旧</w:delText></w:r></w:del>)" +
        R"(<w:r><w:rPr><w:b/><w:rPrChange w:id="3" w:author="李四"><w:rPr/></w:rPrChange></w:rPr><w:t>改</w:t></w:r>)");
  const Parts parts = {
      {"word/_rels/document.xml.rels",
       rels_xml({{"rC", "comments", "comments.xml"},
                 {"rP", "http://schemas.microsoft.com/office/2011/relationships/people", "people.xml"}})},
      {"word/comments.xml", w_part("comments", R"(<w:comment w:id="1" w:author="王五" w:initials="WW">)" + p(r("意见")) +
                                                   R"(</w:comment><w:comment w:id="2" w:author="王五" w:initials="WW">)" +
                                                   p(r("再议")) + "</w:comment>")},
      {"word/people.xml",
       w_part("people", R"(<w15:person w15:author="王五"><w15:presenceInfo w15:providerId="AD" w15:userId="S::wangwu@jia.example::1"/></w15:person>)")},
  };
  const auto audited = audit(body, parts);
  std::vector<std::string> got;
  for (const auto& f : audited.result.findings)
    if (f.category == AuditCategory::comment || f.category == AuditCategory::revision ||
        f.category == AuditCategory::people)
      got.push_back(to_utf8(f.description));
  EXPECT_EQ(got, (std::vector<std::string>{"批注作者：王五（缩写 WW），共2条批注",
                                           "用户：王五（AD：S::wangwu@jia.example::1）",
                                           "修订作者：张三，共2处修订", "修订作者：李四，共1处修订"}));
}

TEST(AnonymityAudit, ReportsPathsOfTheSettingsAndLinkedFiles) {
  const Parts parts = {
      {"word/_rels/document.xml.rels",
       rels_xml({{"rS", "settings", "settings.xml"}, {"rI", "image", "file:///D:/共享/logo.png", true}})},
      {"word/settings.xml",
       w_part("settings", R"(<w:attachedTemplate r:id="rT"/><w:mailMerge><w:dataSource r:id="rM"/></w:mailMerge>)")},
      {"word/_rels/settings.xml.rels",
       rels_xml({{"rT", "attachedTemplate", "file:///C:\\Users\\张三\\Documents\\标书.dotx", true},
                 {"rM", "mailMergeSource", "file:///\\\\server\\share\\名单.xlsx", true}})},
  };
  const auto audited = audit(p(r("正文")), parts);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& f : audited.result.findings)
    got.emplace_back(audit_category_name(f.category), to_utf8(f.description));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"user_path", "附加模板路径：file:///C:\\Users\\张三\\Documents\\标书.dotx"},
      {"path", "邮件合并数据源：file:///\\\\server\\share\\名单.xlsx"},
      {"path", "文件中保存了外部文件路径：file:///D:/共享/logo.png"},
  };
  EXPECT_EQ(got, expected);
}

TEST(AnonymityAudit, ReportsTextThatVanishesOrIsHidden) {
  struct Case {
    const char* name;
    std::string body;
    std::string before_body;
    std::vector<std::string> expected;  // categories:places
  };
  const std::vector<Case> cases = {
      {"white on the default page", p(r("可见") + r("甲公司", R"(<w:color w:val="FFFFFF"/>)")), "",
       {"vanishing_text:与页面同色的文字"}},
      {"the page's own colour", p(r("甲公司", R"(<w:color w:val="ffee00"/>)")),
       R"(<w:background w:color="FFEE00"/>)", {"vanishing_text:与页面同色的文字"}},
      {"white on a coloured page is seen", p(r("甲公司", R"(<w:color w:val="FFFFFF"/>)")),
       R"(<w:background w:color="000080"/>)", {}},
      {"below 2 pt", p(r("甲公司", R"(<w:sz w:val="3"/>)")), "", {"vanishing_text:极小字号的文字"}},
      {"2 pt is shown", p(r("甲公司", R"(<w:sz w:val="4"/>)")), "", {}},
      {"hidden", p(r("甲公司", "<w:vanish/>")), "", {"hidden_text:隐藏文字"}},
      {"hidden switched off", p(r("甲公司", R"(<w:vanish w:val="0"/>)")), "", {}},
      {"hidden in a footnote-free text box", p(text_box(p(r("甲公司", "<w:vanish/>")))), "",
       {"hidden_text:文本框 / 隐藏文字"}},
  };
  for (const auto& c : cases) {
    const auto audited = audit(c.body, {}, {}, c.before_body);
    std::vector<std::string> got;
    for (const auto& f : audited.result.findings) {
      got.push_back(std::string(audit_category_name(f.category)) + ":" + to_utf8(f.place));
      EXPECT_EQ(f.content, T("甲公司")) << c.name;
      EXPECT_TRUE(f.paragraph) << c.name;
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(AnonymityAudit, ReadsPictureMetadata) {
  const std::string jpeg = with_metadata(tiny_jpeg(), {{"Exif.Image.Artist", "张三"},
                                                       {"Exif.GPSInfo.GPSLatitude", "31/1 12/1 0/1"},
                                                       {"Exif.GPSInfo.GPSLongitude", "121/1 28/1 0/1"},
                                                       {"Xmp.dc.rights", "甲公司版权"}});
  const Parts parts = {{"word/media/image1.jpeg", jpeg},
                       {"word/media/image2.png", png_with_text("Author", "李四")},
                       {"word/media/image3.jpeg", tiny_jpeg()},
                       {"word/media/broken.png", "\x89PNG\r\n\x1a\nnot really"}};
  const auto audited = audit(p(r("正文")), parts, words({"甲公司"}));
  std::vector<std::string> got;
  for (const auto& f : audited.result.findings) got.push_back(to_utf8(f.place) + " " + to_utf8(f.description));
  EXPECT_NE(std::find(got.begin(), got.end(), "图片元数据（word/media/image1.jpeg） 图片「作者」：张三"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "图片元数据（word/media/image2.png） 图片「PNG文本「Author」」：李四"),
            got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "图片元数据（word/media/image1.jpeg） 发现敏感词：「甲公司」"), got.end());
  const bool has_gps = std::any_of(got.begin(), got.end(), [](const std::string& s) {
    return s.find("image1.jpeg） 图片「GPS位置」：31") != std::string::npos;
  });
  EXPECT_TRUE(has_gps);
  for (const auto& s : got) EXPECT_EQ(s.find("image3"), std::string::npos) << s;
  ASSERT_EQ(audited.result.unreadable.size(), 1u);
  EXPECT_EQ(audited.result.unreadable[0].rfind("word/media/broken.png：", 0), 0u);
}

// A .docx package in memory with this core author and, optionally, a package embedded in it.
std::string package_bytes(const std::string& author, const std::string& inner_name = "",
                          const std::string& inner = "") {
  TempDir dir;
  const auto path = dir / "e.docx";
  Parts parts = {{"_rels/.rels", package_rels_with_properties()},
                 {"docProps/core.xml", core_properties("<dc:creator>" + author + "</dc:creator>")}};
  if (!inner_name.empty()) parts["word/embeddings/" + inner_name] = inner;
  write_docx(path, p(r("内嵌正文甲公司")), parts);
  return read_file(path);
}

TEST(AnonymityAudit, ReadsEmbeddedOfficeDocumentsRecursivelyWithinBounds) {
  const std::string level2 = package_bytes("赵六");
  const std::string level1 = package_bytes("钱七", "inner.docx", level2);
  const auto audited = audit(p(r("正文")), {{"word/embeddings/outer.docx", level1}}, words({"甲公司"}));
  std::vector<std::string> got;
  for (const auto& f : audited.result.findings)
    got.push_back(std::string(audit_category_name(f.category)) + " " + to_utf8(f.place) + " " + to_utf8(f.description));
  const std::vector<std::string> expected = {
      "sensitive_word 内嵌对象（outer.docx） 发现敏感词：「甲公司」",
      "sensitive_word 内嵌对象（outer.docx） / 内嵌对象（inner.docx） 发现敏感词：「甲公司」",
      "embedded 内嵌对象（outer.docx） / 文档属性 文档属性「作者」：钱七",
      "embedded 内嵌对象（outer.docx） / 内嵌对象（inner.docx） / 文档属性 文档属性「作者」：赵六",
  };
  EXPECT_EQ(got, expected);

  // Nested deeper than the limit: the audit stops descending and says so.
  std::string nested = package_bytes("最深");
  for (int i = 0; i < 5; ++i) nested = package_bytes("层" + std::to_string(i), "n.docx", nested);
  const auto deep = audit(p(r("正文")), {{"word/embeddings/n.docx", nested}});
  EXPECT_FALSE(deep.result.unreadable.empty());
  for (const auto& f : deep.result.findings) EXPECT_EQ(f.description.find(T("最深")), Text::npos);
}

TEST(AnonymityAudit, BrokenPartsAreNotedAndTheRestIsStillRead) {
  const Parts parts = {
      {"word/_rels/document.xml.rels",
       rels_xml({{"rN", "footnotes", "footnotes.xml"}, {"rH", "header", "header1.xml"}})},
      {"word/footnotes.xml", "<w:footnotes"},
      {"word/header1.xml", w_part("hdr", p(r("甲公司")))},
      {"word/embeddings/x.docx", "PK\x03\x04 truncated"},
  };
  const auto audited = audit(p(r("正文")) + R"(<w:sectPr><w:headerReference r:id="rH"/></w:sectPr>)", parts,
                             words({"甲公司"}));
  EXPECT_EQ(places_of(audited.result, AuditCategory::sensitive_word),
            (std::vector<std::string>{"页眉（第1节，默认）"}));
  ASSERT_EQ(audited.result.unreadable.size(), 2u);
  EXPECT_EQ(audited.result.unreadable[0].rfind("word/footnotes.xml：", 0), 0u);
  EXPECT_EQ(audited.result.unreadable[1].rfind("word/embeddings/x.docx：", 0), 0u);
}

TEST(AnonymityAudit, ReadsStrictPackagesAsWell) {
  TempDir dir;
  const auto path = write_strict_docx(dir / "strict.docx", p(r("正文")) + R"(<w:sectPr><w:headerReference r:id="rH"/></w:sectPr>)",
                                      {{"word/_rels/document.xml.rels", rels_xml({{"rH", "header", "header1.xml"}})},
                                       {"word/header1.xml", w_part("hdr", p(r("甲公司")))}});
  const docx::Document doc(path);
  const AuditResult result = run_anonymity_audit(doc, words({"甲公司"}));
  EXPECT_EQ(places_of(result, AuditCategory::sensitive_word), (std::vector<std::string>{"页眉（第1节，默认）"}));
}

}  // namespace
}  // namespace trv::testing
