// The detail part of the check report: one row per finding, sorted by check and page, in
// blocks that the browser lays out only near the screen, with the tools that filter the rows
// by check, search their excerpts and switch to page order.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "engine/check_model.h"

namespace trv::report {

// Appends the heading "检查明细" and the detail (or the line for a document without
// findings), each line ended by a line feed. `row_href` is the link of the "打开标记版"
// buttons, already escaped for an attribute; empty when there is no marked copy. `written`
// is called after each row, so that the caller can hand the text on to its file.
void append_detail(std::string& out, const CheckResult& result, const std::string& row_href,
                   const std::function<void()>& written);

}  // namespace trv::report
