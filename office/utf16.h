// UTF-16, the text encoding of COM (BSTR and wide paths), to and from the system's texts.
// Self-contained, so that the automation client builds without the document libraries.
#pragma once

#include <string>
#include <string_view>

#include "docx/text.h"

namespace trv::office {

// Decodes UTF-16; a lone surrogate becomes U+FFFD.
Text from_utf16(std::u16string_view utf16);
// Encodes as UTF-16; a value that is not a Unicode scalar value becomes U+FFFD.
std::u16string to_utf16(TextView text);

// UTF-16 to UTF-8, lone surrogates as U+FFFD.
std::string utf8_from_utf16(std::u16string_view utf16);
// UTF-8 to UTF-16; an ill-formed byte becomes U+FFFD.
std::u16string utf16_from_utf8(std::string_view utf8);

}  // namespace trv::office
