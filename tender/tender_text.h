// The text of a tender file, as paragraphs: what the requirement reader walks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "docx/text.h"

namespace trv::tender {

// Text larger than this (UTF-8 bytes) is not a tender: it is refused, not read.
inline constexpr std::size_t kMaxTenderTextBytes = 16u << 20;

// The paragraphs of a .docx, .doc, .wps (converted to .docx first), .pdf or .txt file, in
// reading order; a table row is one paragraph of its cells joined by "：". Throws trv::Error
// with a message for the user: a missing or unreadable file, another format, a PDF without
// a text layer, a text file in no known encoding, a file with no text or with too much.
std::vector<Text> tender_paragraphs(const std::filesystem::path& path);

// The paragraphs of a .docx package (no conversion). Throws trv::Error.
std::vector<Text> docx_paragraphs(const std::filesystem::path& path);

// Text from bytes: UTF-8 (a byte-order mark dropped), UTF-16 with its mark, or else
// GB18030 (which GBK and GB2312 texts are part of). Throws trv::Error when it is none of them.
Text decode_text(const std::string& bytes);

// Lines of extracted text joined into paragraphs: a line that ends a sentence, or one
// followed by a list number or a heading, ends its paragraph.
std::vector<Text> lines_to_paragraphs(const Text& text);

}  // namespace trv::tender
