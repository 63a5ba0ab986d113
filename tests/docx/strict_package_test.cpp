// Strict Open XML packages read like their transitional twins and are written back as
// transitional packages.
#include <gtest/gtest.h>

#include "docx/document.h"
#include "docx/zip_archive.h"
#include "tests/support/docx_builder.h"

namespace trv::docx {
namespace {

using namespace trv::testing;

const char* const kDocumentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rIdH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
    R"(<Relationship Id="rIdP" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png"/>)"
    R"(</Relationships>)";

const char* const kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
    R"(</Relationships>)";

const char* const kApp =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Pages>1</Pages></Properties>)";

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("purl.oclc.org/ooxml/ in a picture", 33);

std::string picture() {
  return R"(<w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="914400"/><wp:docPr id="1" name="图"/>)"
         R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
         R"(<pic:pic><pic:blipFill><a:blip r:embed="rIdP"/></pic:blipFill></pic:pic>)"
         R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
}

// One package of each form with the same content.
std::filesystem::path write_package(const TempDir& dir, bool strict) {
  const std::string body =
      p(r("标题"), R"(<w:pStyle w:val="Title"/>)") + p(picture()) + tbl(tr(tc(p(r("单元格"))))) +
      R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/><w:pgSz w:w="595.30pt" w:h="841.90pt"/></w:sectPr>)";
  const std::map<std::string, std::string> parts = {
      {"_rels/.rels", kPackageRels},
      {"docProps/app.xml", kApp},
      {"word/_rels/document.xml.rels", kDocumentRels},
      {"word/styles.xml", styles_xml(R"(<w:style w:type="paragraph" w:styleId="Title"><w:rPr><w:sz w:val="44"/></w:rPr></w:style>)")},
      {"word/header1.xml", "<w:hdr" + std::string(kNamespaces) + ">" + p(r("页眉")) + "</w:hdr>"},
      {"word/media/image1.png", kPng},
  };
  const auto path = dir / (strict ? "strict.docx" : "transitional.docx");
  return strict ? write_strict_docx(path, body, parts) : write_docx(path, body, parts);
}

TEST(StrictPackage, ReadsLikeItsTransitionalTwin) {
  TempDir dir;
  const Document transitional(write_package(dir, false));
  const Document strict(write_package(dir, true));
  ASSERT_TRUE(read_zip_entry(strict.path(), "word/document.xml").find("purl.oclc.org") != std::string::npos);
  EXPECT_TRUE(strict.strict());
  EXPECT_FALSE(transitional.strict());

  for (const Document* doc : {&transitional, &strict}) {
    SCOPED_TRACE(doc->strict() ? "strict" : "transitional");
    ASSERT_EQ(doc->paragraph_texts().size(), 2u);
    EXPECT_EQ(to_utf8(doc->paragraph_texts()[0]), "标题");
    ASSERT_EQ(doc->tables().size(), 1u);
    EXPECT_EQ(to_utf8(paragraph_text(doc->tables()[0].rows[0].cells[0].child("p"))), "单元格");
    ASSERT_EQ(doc->inline_pictures().size(), 1u);
    EXPECT_EQ(doc->inline_pictures()[0].descendant("graphicData", "http://schemas.openxmlformats.org/drawingml/2006/main")
                  .attr("uri", nullptr),
              "http://schemas.openxmlformats.org/drawingml/2006/picture");
    EXPECT_EQ(doc->style("Title").child("rPr").child("sz").val(), "44");
    ASSERT_EQ(doc->sections().size(), 1u);
    const Element header = doc->header_footer(doc->sections()[0].child("headerReference").attr("id", kR).value_or(""));
    EXPECT_EQ(to_utf8(paragraph_text(header.child("p"))), "页眉");
    EXPECT_FALSE(Element(xmlDocGetRootElement(doc->main_xml())).has_attr("conformance"));
  }
}

TEST(StrictPackage, IsWrittenBackAsATransitionalPackage) {
  TempDir dir;
  const auto source = write_package(dir, true);
  Document doc(source);
  // A change to the main part, as the marked copy makes; the other parts are not touched.
  Element first = doc.paragraphs()[0];
  xmlNewChild(first.node(), first.node()->ns, reinterpret_cast<const xmlChar*>("bookmarkStart"), nullptr);
  doc.mark_changed(first);
  const auto target = dir / "saved.docx";
  doc.save(target);

  const ZipReader source_zip(source), saved(target);
  EXPECT_EQ(saved.names(), source_zip.names());
  for (const auto& name : saved.names()) {
    const std::string bytes = *saved.read(name);
    if (name == "word/media/image1.png") {
      EXPECT_EQ(bytes, kPng) << "binary parts are copied as they are";
      continue;
    }
    EXPECT_EQ(bytes.find("purl.oclc.org"), std::string::npos) << name << ":\n" << bytes;
  }
  EXPECT_NE(saved.read("_rels/.rels")->find("/2006/relationships/extended-properties"), std::string::npos);
  EXPECT_EQ(saved.read("word/document.xml")->find("conformance"), std::string::npos);

  const Document reread(target);
  EXPECT_FALSE(reread.strict());
  ASSERT_EQ(reread.paragraph_texts().size(), 2u);
  EXPECT_EQ(to_utf8(reread.paragraph_texts()[0]), "标题");
  EXPECT_TRUE(reread.paragraphs()[0].child("bookmarkStart"));
  EXPECT_EQ(reread.inline_pictures().size(), 1u);
  EXPECT_EQ(reread.style("Title").child("rPr").child("sz").val(), "44");
  EXPECT_EQ(reread.sections()[0].child("pgSz").attr("w"), "595.30pt");
}

TEST(StrictPackage, StrictNamesInTextAreText) {
  TempDir dir;
  const std::string text = "http://purl.oclc.org/ooxml/wordprocessingml/main";
  const auto path = write_docx(dir / "a.docx", p(r(text)));
  const Document doc(path);
  EXPECT_FALSE(doc.strict());
  EXPECT_EQ(to_utf8(doc.paragraph_texts()[0]), text);
  const auto copy = dir / "copy.docx";
  doc.save(copy);
  EXPECT_EQ(read_zip_entry(copy, "word/document.xml"), read_zip_entry(path, "word/document.xml"));
}

}  // namespace
}  // namespace trv::docx
