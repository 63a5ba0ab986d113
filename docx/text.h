// Text of the system: one code point per element, so that every length, position and
// excerpt counts Unicode code points, also outside the Basic Multilingual Plane.
#pragma once

#include <string>
#include <string_view>

namespace trv {

using Text = std::u32string;
using TextView = std::u32string_view;

// Decodes UTF-8; an ill-formed sequence becomes U+FFFD (one per maximal bad subpart).
Text from_utf8(std::string_view utf8);
// Appends the decoded UTF-8 to `out`.
void append_utf8(Text& out, std::string_view utf8);
// Encodes as UTF-8; a lone surrogate or a value above U+10FFFF becomes U+FFFD.
std::string to_utf8(TextView text);
std::string to_utf8(char32_t c);
// Appends one code point as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
void append_utf8(std::string& out, char32_t c);

// Number of code points in well-formed UTF-8.
std::size_t utf8_length(std::string_view utf8);

// Shorthand for literals in UTF-8 source: u8"…" texts are plain char in C++17.
inline Text T(std::string_view utf8) { return from_utf8(utf8); }

}  // namespace trv
