// Reading an Office package part by part for the anonymity audit: the relationships of any
// part, and the limits that keep hostile packages (huge parts, deep nesting, many embedded
// files) from exhausting time or memory.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "docx/zip_archive.h"

namespace trv::audit {

// Namespaces of the package parts the audit and the clean copy read beside WordprocessingML.
inline constexpr const char* kCoreProperties = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr const char* kDublinCore = "http://purl.org/dc/elements/1.1/";
inline constexpr const char* kAppProperties = "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
inline constexpr const char* kCustomProperties = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
inline constexpr const char* kContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* kW15 = "http://schemas.microsoft.com/office/word/2012/wordml";
inline constexpr const char* kMarkup = "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr const char* kDrawingPicture = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr const char* kDrawing = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kChart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr const char* kDiagram = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
inline constexpr const char* kVml = "urn:schemas-microsoft-com:vml";
inline constexpr const char* kVmlOffice = "urn:schemas-microsoft-com:office:office";
inline constexpr const char* kWordShape = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";

// Limits of the audit against hostile input.
inline constexpr std::size_t kMaxPictureBytes = 32u * 1024 * 1024;   // larger pictures are not opened
inline constexpr std::size_t kMaxEmbeddedBytes = 64u * 1024 * 1024;  // larger embedded packages neither
inline constexpr std::size_t kMaxXmlPartBytes = 64u * 1024 * 1024;   // nor larger side parts
inline constexpr int kMaxEmbeddingDepth = 3;                          // package in package in package
inline constexpr int kMaxEmbeddedPackages = 64;                       // per checked document
inline constexpr int kMaxPictures = 2000;                             // per package
inline constexpr std::size_t kMaxPictureBytesInAll = 256u * 1024 * 1024;  // per checked document
inline constexpr std::size_t kMaxValueLength = 200;                   // code points shown of a value

struct Relationship {
  std::string type;    // the relationship type URI
  std::string target;  // a part name when internal, the target as written when external
  bool external = false;
};

// Id to relationship of the part `part_name`; empty when the part has no relationships or
// they cannot be read.
std::map<std::string, Relationship> relationships_of(const docx::ZipReader& package, const std::string& part_name);

// True when the relationship type ends with "/{suffix}".
bool type_is(const Relationship& rel, std::string_view suffix);

// The part name that the relationship target `target` of `source_part` names.
std::string resolve_part(const std::string& source_part, const std::string& target);

// The entry's bytes when it exists and is no larger than `limit`; std::nullopt otherwise.
// Throws trv::Error when the entry cannot be read.
std::optional<std::string> read_bounded(const docx::ZipReader& package, const std::string& name, std::size_t limit);

}  // namespace trv::audit
