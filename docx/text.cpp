/*
 * Converts between UTF-8 and the code-point Text type with ICU's UTF-8 macros, putting U+FFFD in
 * place of anything that is not a Unicode scalar value, in both directions.
 */
#include "docx/text.h"

#include <unicode/utf8.h>

namespace trv {

void append_utf8(Text& out, std::string_view utf8) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t length = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < length) {
    if (s[i] < 0x80) {  // ASCII fast path
      out.push_back(static_cast<char32_t>(s[i++]));
      continue;
    }
    UChar32 c;
    // U8_NEXT advances i past the whole sequence, or past its maximal ill-formed subpart, and sets
    // c negative in the latter case.
    U8_NEXT(s, i, length, c);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
}

Text from_utf8(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  append_utf8(out, utf8);
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  uint8_t buffer[4];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buffer, n, static_cast<UChar32>(c));
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

std::string to_utf8(TextView text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

std::string to_utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

std::size_t utf8_length(std::string_view utf8) {
  std::size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx); "é" as C3 A9 counts 1.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace trv
