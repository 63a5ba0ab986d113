// The eighteen checks, each a function over the run's CheckContext, defined in a file of its own.
// The driver (checker.cpp) calls them in its fixed order and only for enabled checks, except the
// character sweep, which decides itself which of checks 4, 6, 7, 8 and 13 run.
#pragma once

#include "engine/check_context.h"

namespace trv {

void check_sensitive_words(CheckContext& ctx);    // 1
void check_paper_size(CheckContext& ctx);         // 2
void check_paper_orientation(CheckContext& ctx);  // 3
void check_blank_pages(CheckContext& ctx);        // 5
void check_char_formats(CheckContext& ctx);       // 4, 6, 7, 8, 13 in one sweep; always called
void check_punctuation(CheckContext& ctx);        // 9
void check_chart_position(CheckContext& ctx);     // 10
void check_margins(CheckContext& ctx);            // 11
void check_line_spacing(CheckContext& ctx);       // 12
void check_alignment(CheckContext& ctx);          // 14
void check_paragraph_spacing(CheckContext& ctx);  // 15
void check_header_footer(CheckContext& ctx);      // 16
void check_encoding(CheckContext& ctx);           // 17
void check_title_space(CheckContext& ctx);        // 18

}  // namespace trv
