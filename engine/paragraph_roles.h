// Which role each body paragraph plays: body text, a heading of some level, or a line of the
// table of contents. Table-cell paragraphs are always Role::table and are not listed here.
//
// The rule, in this order:
// 1. Table of contents: the paragraph lies inside a TOC field (from the field's begin to its
//    end, across paragraphs), or its paragraph style, or a style it is based on, is a TOC style
//    (style id "TOC1"…, name "toc 1"… in any letter case, "目录 1"…, "TOC Heading", "目录标题").
// 2. Heading: the outline level — the paragraph's own w:outlineLvl, else the first one found
//    along its style's w:basedOn chain — or, where no level is set, a built-in heading style on
//    that chain (style id "Heading1"…/"heading1"…, name "heading 1"… in any case, "标题 1"…).
//    Outline levels 0–8 are heading levels 1–9; level 9 is body text. Levels 4 to 9 share the
//    role Role::heading4.
// 3. Everything else is body text.
#pragma once

#include <vector>

#include "docx/document.h"
#include "engine/role_rules.h"

namespace trv {

// One role per entry of doc.paragraphs(), in order.
std::vector<Role> body_paragraph_roles(const docx::Document& doc);

}  // namespace trv
