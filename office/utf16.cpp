/*
 * Converts between UTF-16, UTF-8 and the 32-bit Text through shared helpers: decode_utf16 joins
 * surrogate pairs and passes each code point to a sink, next_utf8 reads one code point from UTF-8,
 * and append_utf16 writes one as one or two UTF-16 units. Every ill-formed input becomes U+FFFD
 * instead of failing, so each conversion always returns a result.
 */
#include "office/utf16.h"

#include "docx/text.h"

namespace trv::office {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }


// Decodes one well-formed UTF-8 sequence at `i`; an ill-formed byte gives U+FFFD and is skipped.
char32_t next_utf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t c = 0;
  char32_t min = 0;
  // The lead byte sets the count of continuation bytes, the payload bits and the smallest value
  // allowed; C0, C1 and F5 to FF are never valid lead bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    return kReplacement;
  }
  std::size_t j = i;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= s.size()) return kReplacement;
    const auto b = static_cast<unsigned char>(s[j]);
    if ((b & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, values above U+10FFFF and encoded surrogates, for example E0 80 80
  // decodes to 0, below the minimum 0x800.
  if (c < min || c > 0x10FFFF || is_surrogate(c)) return kReplacement;
  // `i` moves past the continuation bytes only on success, so a bad sequence skips just its lead
  // byte and the next byte is read again as a possible start.
  i = j;
  return c;
}

template <class Sink>
void decode_utf16(std::u16string_view utf16, Sink&& sink) {
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      sink(0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else {
      sink(is_surrogate(c) ? kReplacement : c);
    }
  }
}

void append_utf16(std::u16string& out, char32_t c) {
  if (is_surrogate(c) || c > 0x10FFFF) c = kReplacement;
  // The reverse of the pair decoding: 0x1F600 - 0x10000 = 0xF600, giving 0xD800 + 0x3D and 0xDC00
  // + 0x200.
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

}  // namespace

Text from_utf16(std::u16string_view utf16) {
  Text out;
  out.reserve(utf16.size());
  decode_utf16(utf16, [&](char32_t c) { out.push_back(c); });
  return out;
}

std::u16string to_utf16(TextView text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf16(out, c);
  return out;
}

std::string utf8_from_utf16(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  decode_utf16(utf16, [&](char32_t c) { trv::append_utf8(out, c); });
  return out;
}

std::u16string utf16_from_utf8(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) append_utf16(out, next_utf8(utf8, i));
  return out;
}

}  // namespace trv::office
