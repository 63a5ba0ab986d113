// Pieces of packages for the anonymity audit's tests: relationships, side parts, properties,
// and small pictures carrying metadata, all built in code.
#pragma once

#include <png.h>

#include <exiv2/exiv2.hpp>
#include <map>
#include <string>
#include <vector>

#include "tests/support/docx_builder.h"

namespace trv::testing {

// Extra namespace declarations for the audit fixtures' root elements, appended after kNamespaces.
// Each piece starts with a space so the pieces join directly inside a start tag. They cover the
// prefixes the audit parts use, such as wps: in the header's text box and w15: in the people part.
inline const char* const kAuditNamespaces =
    R"( xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office")"
    R"( xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")"
    R"( xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram")"
    R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
    R"( xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml")";

// One Relationship element of a .rels part. id, type and target are written without XML escaping,
// so they must not contain quotes, ampersands or angle brackets.
struct Rel {
  std::string id;
  std::string type;  // the last segment of an officeDocument relationship type, or a full URI
  std::string target;
  // When true the target is marked TargetMode="External", so it is read as a URI rather than a
  // path within the package.
  bool external = false;
};

// Builds a whole relationships part with one element per Rel, in vector order. An empty vector
// yields an empty Relationships element.
inline std::string rels_xml(const std::vector<Rel>& rels) {
  std::string out = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (const auto& r : rels) {
    const std::string type = r.type.find(':') != std::string::npos
                                 ? r.type
                                 : "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + r.type;
    out += R"(<Relationship Id=")" + r.id + R"(" Type=")" + type + R"(" Target=")" + r.target + '"' +
           (r.external ? R"( TargetMode="External")" : "") + "/>";
  }
  return out + "</Relationships>";
}

// A WordprocessingML part: <w:{root} …namespaces…>{inner}</w:{root}>.
inline std::string w_part(const std::string& root, const std::string& inner) {
  // kNamespaces begins with a space, so "<w:" + root + kNamespaces forms a valid start tag. Both
  // sets are declared, so the inner markup may use any prefix from either.
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<w:" + root + kNamespaces +
         kAuditNamespaces + ">" + inner + "</w:" + root + ">";
}

// The main part with the audit's namespaces declared too.
inline std::string audit_document_xml(const std::string& body_inner, const std::string& before_body = "") {
  // before_body goes between the w:document start tag and w:body, for elements that must precede
  // the body.
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<w:document" + kNamespaces +
         kAuditNamespaces + ">" + before_body + "<w:body>" + body_inner + "</w:body></w:document>";
}

// Only the cp and dc prefixes are declared, so `inner` may use only those two prefixes.
inline std::string core_properties(const std::string& inner) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
         R"( xmlns:dc="http://purl.org/dc/elements/1.1/">)" +
         inner + "</cp:coreProperties>";
}

// The extended-properties namespace is the default one, so `inner` uses unprefixed elements such
// as <Template>.
inline std::string app_properties(const std::string& inner) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)" +
         inner + "</Properties>";
}

// Exactly one string property with pid 2. name and value are inserted unescaped.
inline std::string custom_properties(const std::string& name, const std::string& value) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties")"
         R"( xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
         R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name=")" +
         name + R"("><vt:lpwstr>)" + value + "</vt:lpwstr></property></Properties>";
}

// _rels/.rels pointing at the main part and the three property parts.
inline std::string package_rels_with_properties() {
  // The core-properties type lives outside the officeDocument relationship namespace, so it is
  // given as a full URI; the others use the short form. The caller must supply all three docProps
  // parts.
  return rels_xml({{"rId1", "officeDocument", "word/document.xml"},
                   {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                    "docProps/core.xml"},
                   {"rId3", "extended-properties", "docProps/app.xml"},
                   {"rId4", "custom-properties", "docProps/custom.xml"}});
}

// A white 1×1 JPEG without metadata.
inline std::string tiny_jpeg() {
  // The string literal carries an implicit trailing NUL and contains embedded zero bytes.
  static const char bytes[] = "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb\x00\x43\x00\x10\x0b\x0c\x0e\x0c\x0a\x10\x0e\x0d\x0e\x12\x11\x10\x13\x18\x28\x1a\x18\x16\x16\x18\x31\x23\x25\x1d\x28\x3a\x33\x3d\x3c\x39\x33\x38\x37\x40\x48\x5c\x4e\x40\x44\x57\x45\x37\x38\x50\x6d\x51\x57\x5f\x62\x67\x68\x67\x3e\x4d\x71\x79\x70\x64\x78\x5c\x65\x67\x63\xff\xc0\x00\x0b\x08\x00\x01\x00\x01\x01\x01\x11\x00\xff\xc4\x00\x14\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x07\xff\xc4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00\x40\x7f\xff\xd9";
  // The length comes from sizeof minus the terminator. Constructing from the pointer alone would
  // stop at the first zero byte.
  return std::string(bytes, sizeof bytes - 1);
}

// `picture` with the given EXIF and XMP fields (key to value) written by Exiv2.
inline std::string with_metadata(const std::string& picture, const std::map<std::string, std::string>& fields) {
  // Opens an in-memory copy of `picture`; the caller's string is not modified.
  auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(picture.data()),
                                         static_cast<long>(picture.size()));
  // Existing metadata is read first, so fields not named in `fields` are kept when the metadata is
  // written back.
  image->readMetadata();
  for (const auto& [key, value] : fields) {
    // The key's prefix picks the container: "Exif.Image.Artist" goes to EXIF and "Xmp.…" goes to
    // XMP. Keys with any other prefix are skipped without notice.
    if (key.rfind("Exif.", 0) == 0) image->exifData()[key] = value;
    else if (key.rfind("Xmp.", 0) == 0) image->xmpData()[key] = value;
  }
  // Rewrites the image, with its new metadata, into the in-memory io.
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  // Rewinds before reading, then reads io.size() bytes, so the returned string is the whole
  // rewritten file.
  io.seek(0, Exiv2::BasicIo::beg);
  const Exiv2::DataBuf buffer = io.read(static_cast<long>(io.size()));
  return std::string(reinterpret_cast<const char*>(buffer.pData_), static_cast<std::size_t>(buffer.size_));
}

// A grey 2×2 PNG with one tEXt chunk before the image data.
inline std::string png_with_text(const std::string& key, const std::string& value) {
  std::string out;
  // No error or warning handlers are passed, so libpng's defaults apply.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The captureless lambda converts to the plain function pointer libpng expects. It recovers
  // `out` from the io pointer and appends every chunk to it. No flush function is given.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  // Width 2, height 2, 8-bit greyscale, not interlaced. This means two rows of two bytes each.
  png_set_IHDR(png, info, 2, 2, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Zero-initialised so that fields not set below, such as lang and itxt_length, are zero.
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  // The const_casts only satisfy libpng's non-const fields. Both strings stay alive until the
  // function returns.
  text.key = const_cast<char*>(key.c_str());
  text.text = const_cast<char*>(value.c_str());
  text.text_length = value.size();
  png_set_text(png, info, &text, 1);
  // Writes the signature, IHDR and the tEXt chunk before any row, which is why the text precedes
  // the image data.
  png_write_info(png, info);
  // Each row is two samples of value 128 (mid grey). The two calls supply the height of 2.
  png_byte row[2] = {128, 128};
  png_write_row(png, row);
  png_write_row(png, row);
  // Finishes the image data and writes IEND, so `out` holds a complete file.
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A bid that names its author wherever a package can: properties, a comment, tracked changes,
// the people part, two pictures; and "甲公司" in a header's text box, a footnote, a comment and
// deleted text.
inline std::filesystem::path identified_bid(const std::filesystem::path& target) {
  // A drawing anchor holding a text box whose content is an ordinary paragraph. Only the elements
  // on the path from w:drawing to w:txbxContent are present.
  const std::string box =
      R"(<w:r><w:drawing><wp:anchor><wp:docPr id="2" name="文本框 2"/><a:graphic><a:graphicData><wps:wsp><wps:txbx>)"
      R"(<w:txbxContent>)" + p(r("甲公司")) + R"(</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic>)"
      R"(</wp:anchor></w:drawing></w:r>)";
  // The ids tie parts together: the comment reference matches w:comment id 1, and the footnote
  // reference matches footnote id 1. Footnotes -1 and 0 are the separators. The r:id "rH" of the
  // header reference matches the relationship "rH" below.
  const std::string body =
      p(r("投标文件正文") + R"(<w:r><w:commentReference w:id="1"/></w:r>)") +
      p(R"(<w:ins w:id="2" w:author="张三" w:date="2024-01-01T00:00:00Z">)" + r("新增") + "</w:ins>" +
        R"(<w:del w:id="3" w:author="张三"><w:r><w:delText>甲公司</w:delText></w:r></w:del>)") +
      p(r("见注") + R"(<w:r><w:footnoteReference w:id="1"/></w:r>)") +
      R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)";
  // A first write with an empty body produces the default content types, which are read back and
  // extended. The second write_docx call overwrites the same target.
  std::string types = read_zip_entry(write_docx(target, ""), "[Content_Types].xml");
  // The insertion goes just before the closing tag, which the default content types always
  // contain. It adds overrides for the three new parts and extension defaults for both picture
  // formats.
  types.insert(types.find("</Types>"),
               R"(<Override PartName="/word/people.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.people+xml"/>)"
               R"(<Override PartName="/word/comments.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml"/>)"
               R"(<Override PartName="/word/footnotes.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/>)"
               R"(<Default Extension="jpeg" ContentType="image/jpeg"/><Default Extension="png" ContentType="image/png"/>)");
  // Parts given here replace the default entries of the same name, including [Content_Types].xml,
  // _rels/.rels and word/document.xml.
  return write_docx(
      target, "",
      {{"[Content_Types].xml", types},
       {"word/document.xml", audit_document_xml(body)},
       {"_rels/.rels", package_rels_with_properties()},
       {"docProps/core.xml",
        core_properties("<dc:creator>张三</dc:creator><cp:lastModifiedBy>李四</cp:lastModifiedBy><dc:title>甲公司</dc:title>")},
       {"docProps/app.xml", app_properties("<Template>Normal.dotm</Template><Company>甲公司</Company>")},
       {"docProps/custom.xml", custom_properties("单位", "甲公司")},
       {"word/_rels/document.xml.rels",
        rels_xml({{"rC", "comments", "comments.xml"},
                  {"rN", "footnotes", "footnotes.xml"},
                  {"rH", "header", "header1.xml"},
                  {"rP", "http://schemas.microsoft.com/office/2011/relationships/people", "people.xml"}})},
       {"word/comments.xml",
        w_part("comments", R"(<w:comment w:id="1" w:author="张三" w:initials="ZS">)" + p(r("甲公司请核对")) + "</w:comment>")},
       {"word/footnotes.xml",
        w_part("footnotes", R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
                            R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>)"
                            R"(<w:footnote w:id="1">)" + p(r("资料来源：甲公司")) + "</w:footnote>")},
       {"word/header1.xml", w_part("hdr", p(box))},
       {"word/people.xml", w_part("people", R"(<w15:person w15:author="张三"/>)")},
       {"word/media/image1.jpeg", with_metadata(tiny_jpeg(), {{"Exif.Image.Artist", "张三"}})},
       {"word/media/image2.png", png_with_text("Author", "张三")}});
}

}  // namespace trv::testing
