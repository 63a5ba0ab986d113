/*
 * Turns a tender file into paragraphs of text, choosing the reader by lower-cased extension. Word
 * packages are walked element by element. .doc and .wps are first converted to a temporary .docx
 * that is always removed afterwards. PDFs are read from Poppler's text layer and their lines
 * rejoined by lines_to_paragraphs. Text files are decoded by decode_text and split per line. A
 * running size estimate is checked against kMaxTenderTextBytes so oversized input fails early, and
 * any result with no Han or Latin letter is refused with an Error for the user.
 */
#include "tender/tender_text.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "docx/document.h"
#include "docx/error.h"
#include "office/doc_converter.h"
#include "office/office_platform.h"
#include "office/suite_session.h"
#include "tender/normalize.h"

#ifdef TRV_HAVE_POPPLER
#include <poppler-document.h>
#include <poppler-page.h>
#endif

namespace trv::tender {

namespace fs = std::filesystem;

namespace {

// Only ASCII A–Z is lowered: ".DOCX" becomes ".docx".
std::string lower_extension(const fs::path& p) {
  std::string ext = p.extension().u8string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

void check_size(std::size_t bytes, const fs::path& path) {
  if (bytes > kMaxTenderTextBytes)
    throw Error("招标文件的文字超过 16 MB，不像是一份招标文件，未读取：" + path.filename().u8string());
}

// Paragraphs of a body, cell or content control, in order; tables row by row.
void collect(docx::Element container, std::vector<Text>& out, std::size_t& bytes, const fs::path& path) {
  // `bytes` counts code points and is checked times three, the UTF-8 size of a Han character. The
  // check runs after every child, so an oversized body throws before it is fully collected.
  container.for_each_child([&](docx::Element e) {
    if (e.is("p")) {
      out.push_back(docx::paragraph_text(e));
      bytes += out.back().size();
    } else if (e.is("tbl")) {
      const docx::Table table = docx::make_table(e);
      for (const docx::TableRow& row : table.rows) {
        Text line;
        docx::Element last;
        for (docx::Element cell : row.cells) {
          // Only a repeat of the immediately preceding cell is skipped.
          if (cell == last) continue;  // a merged cell listed once per column it covers
          last = cell;
          std::vector<Text> inner;
          collect(cell, inner, bytes, path);
          Text cell_text;
          for (const Text& t : inner) {
            if (t.empty()) continue;
            // A cell's non-empty paragraphs are joined by newlines, and a row's non-empty cells by
            // "：". A row of "字体" and "宋体" becomes "字体：宋体". A row whose cells are all empty still
            // adds an empty paragraph.
            if (!cell_text.empty()) cell_text.push_back(U'\n');
            cell_text += t;
          }
          if (cell_text.empty()) continue;
          if (!line.empty()) line += U"：";
          line += cell_text;
        }
        out.push_back(std::move(line));
      }
    } else if (e.is("sdt")) {
      // A content control's text lives in its sdtContent child, which is walked like a body.
      collect(e.child("sdtContent"), out, bytes, path);
    }
    check_size(bytes * 3, path);
  });
}

std::string read_bytes(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) throw Error("无法读取招标文件 " + path.u8string(), ec.message());
  // The size is checked before reading, so an oversized file is never loaded into memory.
  check_size(static_cast<std::size_t>(size), path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("无法打开招标文件 " + path.u8string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool valid_utf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4. A
    // continuation byte in lead position, or a sequence cut off at the end, returns false.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

struct ConverterClose {
  // Closes the converter on every path out of convert_with_icu, including the throws.
  void operator()(UConverter* c) const noexcept { ucnv_close(c); }
};

Text convert_with_icu(const std::string& bytes, const char* charset) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterClose> conv(ucnv_open(charset, &status));
  if (U_FAILURE(status)) throw Error(std::string("无法转换文本编码 ") + charset, u_errorName(status));
  // With the STOP callback, an illegal or unmappable byte sequence becomes a failure rather than a
  // substitution character, so a wrong encoding throws.
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  Text out;
  out.reserve(bytes.size());
  const char* src = bytes.data();
  const char* end = src + bytes.size();
  while (src < end) {
    status = U_ZERO_ERROR;
    // Each call decodes one code point and advances `src` past its bytes.
    const UChar32 c = ucnv_getNextUChar(conv.get(), &src, end, &status);
    if (U_FAILURE(status)) throw Error("文本文件的编码无法识别（应为 UTF-8 或 GB18030/GBK）");
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

#ifdef TRV_HAVE_POPPLER
Text pdf_text(const fs::path& path) {
  const std::string bytes = read_bytes(path);
  std::vector<char> data(bytes.begin(), bytes.end());
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_data(&data));
  if (!doc) throw Error("无法打开 PDF 文件（文件已损坏或不是 PDF）：" + path.filename().u8string());
  if (doc->is_locked()) throw Error("PDF 文件有打开密码，无法读取：" + path.filename().u8string());
  Text text;
  for (int i = 0; i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;
    // Each page's text is in content-stream order, followed by a newline so that a page break ends
    // a line.
    const poppler::byte_array utf8 = page->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
    append_utf8(text, std::string_view(utf8.data(), utf8.size()));
    text.push_back(U'\n');
    check_size(text.size() * 3, path);
  }
  return text;
}
#endif

// Only Han characters and ASCII letters count; digits and punctuation alone do not.
bool has_letters(const std::vector<Text>& paragraphs) {
  for (const Text& p : paragraphs)
    for (char32_t c : p)
      if (is_han(c) || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
  return false;
}

}  // namespace

Text decode_text(const std::string& bytes) {
  // A UTF-8 byte-order mark is dropped. Either UTF-16 mark selects ICU's "UTF-16", which takes the
  // byte order from the mark, and a U+FEFF left in front is erased. Otherwise valid UTF-8 (plain
  // ASCII included) is read as UTF-8, and anything else as GB18030.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return from_utf8(std::string_view(bytes).substr(3));
  if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)) {
    Text t = convert_with_icu(bytes, "UTF-16");
    if (!t.empty() && t.front() == 0xFEFF) t.erase(0, 1);
    return t;
  }
  if (valid_utf8(bytes)) return from_utf8(bytes);
  return convert_with_icu(bytes, "GB18030");
}

std::vector<Text> lines_to_paragraphs(const Text& text) {
  std::vector<Text> out;
  // A wrapped line fills the width; a line clearly shorter than the longest ends its paragraph.
  std::size_t widest = 0;
  // First pass: the widest line in code points, measured before trimming. Setting n to the largest
  // size_t makes the loop's ++n wrap it to 0 for the next line.
  for (std::size_t i = 0, n = 0; i <= text.size(); ++i, ++n) {
    if (i == text.size() || text[i] == U'\n' || text[i] == U'\r' || text[i] == U'\f') {
      widest = std::max(widest, n);
      n = static_cast<std::size_t>(-1);
    }
  }
  Text cur;
  auto flush = [&] {
    if (!cur.empty()) out.push_back(std::move(cur));
    cur.clear();
  };
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t j = text.find_first_of(U"\n\r\f", i);
    if (j == Text::npos) j = text.size();
    Text line = text.substr(i, j - i);
    while (!line.empty() && (line.back() == U' ' || line.back() == 0x3000)) line.pop_back();
    std::size_t lead = 0;
    while (lead < line.size() && (line[lead] == U' ' || line[lead] == 0x3000)) ++lead;
    line.erase(0, lead);
    if (line.empty()) {
      flush();
    } else {
      // A line that starts a list item or a heading starts a paragraph.
      const char32_t c = line[0];
      // An item starts with an ASCII digit, '(' or its full-width form U+FF08, '第', or a circled
      // number U+2460–U+2473, or has "、" (U+3001) as its second character, as in "一、".
      const bool starts_item = (c >= U'0' && c <= U'9') || c == U'(' || c == 0xFF08 || c == U'第' ||
                               (c >= 0x2460 && c <= 0x2473) || (line.size() > 1 && line[1] == 0x3001);
      if (starts_item) flush();
      cur += line;
      const char32_t last = line.back();
      // A line also ends its paragraph when it ends in a full or half-width colon or semicolon or
      // in "。", or when it is under four fifths of the widest. With widest 40, a 31-character line
      // ends it (155 < 160) but a 32-character one does not. Joined lines get no space between
      // them.
      if (last == 0x3002 || last == 0xFF1B || last == U';' || last == 0xFF1A || last == U':' ||
          line.size() * 5 < widest * 4)
        flush();
    }
    i = j + 1;
  }
  flush();
  return out;
}

std::vector<Text> docx_paragraphs(const fs::path& path) {
  const docx::Document doc(path);
  std::vector<Text> out;
  std::size_t bytes = 0;
  // Only the document body is collected.
  collect(doc.body(), out, bytes, path);
  return out;
}

std::vector<Text> tender_paragraphs(const fs::path& path) {
  std::error_code ec;
  // The error_code overload keeps a missing path from throwing a filesystem error, so every
  // failure reaches the user as this message.
  if (!fs::is_regular_file(path, ec)) throw Error("找不到招标文件：" + path.u8string());
  const std::string ext = lower_extension(path);
  std::vector<Text> paragraphs;
  if (ext == ".docx" || ext == ".docm" || ext == ".dotx") {
    paragraphs = docx_paragraphs(path);
  } else if (ext == ".doc" || ext == ".wps") {
    office::OfficePlatform platform = office::system_platform();
    platform.suite = office::make_run_suite();
    const fs::path converted = office::convert_to_docx(path, platform);
    // The converted temporary file is removed whether reading it succeeds or throws, and the
    // exception is then rethrown.
    try {
      paragraphs = docx_paragraphs(converted);
    } catch (...) {
      office::cleanup_temp_file(converted, path);
      throw;
    }
    office::cleanup_temp_file(converted, path);
  } else if (ext == ".pdf") {
#ifdef TRV_HAVE_POPPLER
    paragraphs = lines_to_paragraphs(pdf_text(path));
    // A PDF with no letters gets its own message about a missing text layer before the general
    // check below.
    if (!has_letters(paragraphs))
      throw Error("PDF 文件没有文字层（可能是扫描件），无法读取其中的要求；请将要求的文字粘贴进来，或使用文字版 PDF：" +
                  path.filename().u8string());
#else
    throw Error("本程序构建时未带 PDF 支持，请将招标文件另存为 .docx 或 .txt，或粘贴其中的要求");
#endif
  } else if (ext == ".txt" || ext == ".text") {
    // A text file is written by hand: each line is a paragraph.
    const Text text = decode_text(read_bytes(path));
    // Each CR or LF ends a line. The empty piece between CR and LF, and any blank line, is skipped
    // by `j > i`. The loop ends once `j` reaches the text's end.
    for (std::size_t i = 0; i <= text.size();) {
      std::size_t j = text.find_first_of(U"\n\r", i);
      if (j == Text::npos) j = text.size();
      if (j > i) paragraphs.push_back(text.substr(i, j - i));
      i = j + 1;
    }
  } else {
    throw Error("不支持的招标文件格式“" + ext + "”：请使用 .docx、.doc、.wps、.pdf 或 .txt");
  }
  // Applied to every format: no Han or Latin letter anywhere means the file holds no text.
  if (!has_letters(paragraphs)) throw Error("招标文件中没有文字：" + path.filename().u8string());
  return paragraphs;
}

}  // namespace trv::tender
