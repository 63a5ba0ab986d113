// Detectors of character formats beyond bold, italic, underline and strike: border, shading,
// text effects, phonetic guides (ruby), enclosed characters and highlight, and the paragraph
// scan that also finds phonetic guides and enclosed characters built from EQ fields.
//
// They read the run's own XML only, never a style. Elements are matched by local name in any
// namespace, except where a rule names one; an attribute is read in its element's namespace
// (w:val on w:em, w14:val on w14:schemeClr). Comments and processing instructions in the tree
// are passed over. None of them has side effects or throws for any input.
#pragma once

#include <string>
#include <vector>

#include "docx/text.h"
#include "docx/xml.h"

namespace trv {

// The run's w:rPr has a w:bdr, whatever it says (a border of value none counts too).
bool has_character_border(docx::Element run);
// The run's w:shd shades: a fill other than auto, FFFFFF, none or empty under any pattern but
// nil and none; or a solid or percentage pattern whatever the fill. w:color is not read.
bool has_character_shading(docx::Element run);
// The run's w:rPr has a w:effect other than none and normal, or, anywhere below it, a
// textOutline, textShadow, scene3d or sp3d with content or attributes, a textEffects with
// content, or a textFill with content or attributes — except the w14 textFill whose w14
// solidFill holds a w14 schemeClr of value tx1, which Word writes for ordinary black text.
bool has_text_effect(docx::Element run);
// An element named ruby in the run's tree (the run included).
bool has_ruby(docx::Element run);
// An emphasis mark (em other than none and normal) in the run's tree, or an instrText whose
// lower-cased text holds "eq" and one of "\o", "\ac" and "○".
bool has_circled_char(docx::Element run);
// The run's w:highlight is one of the standard's highlight colours (none is no highlight).
bool has_highlight(docx::Element run);

// Kinds of the paragraph scan's records.
inline constexpr const char* kRubyFormat = "ruby";             // a w:ruby element
inline constexpr const char* kEqRubyFormat = "eq_ruby";        // a phonetic guide built by an EQ field
inline constexpr const char* kEqCircledFormat = "eq_circled";  // an enclosed character built by an EQ field

struct SpecialFormat {
  std::string type;  // one of the kinds above
  Text base_text;    // the text carrying the format; "拼音" or "带圈字符" when none was found
};

// Phonetic guides and enclosed characters of a paragraph, in document order: every ruby
// element (base text: the w:t texts of its first rubyBase), and every EQ field completed inside
// the paragraph whose lower-cased code holds □ or ○ (enclosed) or else "hps" or "\up"
// (phonetic). A field's base text is the last argument before the code's closing parenthesis,
// trimmed (lower-cased with the code), else the text of the field's w:t elements. A field begun
// inside another discards the outer one's code; a field that ends in another paragraph gives
// nothing. Should reading fail midway, the records found so far are returned.
std::vector<SpecialFormat> scan_paragraph_special_formats(docx::Element paragraph);

}  // namespace trv
