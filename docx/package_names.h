// Names of parts inside an Open Packaging package.
#pragma once

#include <string>

namespace trv::docx {

// The relationships part of `part` ("word/document.xml" -> "word/_rels/document.xml.rels";
// a part at the root gets "_rels/<name>.rels").
std::string rels_name_of(const std::string& part);

}  // namespace trv::docx
