// The words of the tender reader, as data: every phrasing the reader knows is a row of a table
// here (tender/vocabulary.cpp), so that a new way of saying a requirement is one line. Words
// are matched in the reader's normal form (tender/normalize.h): simplified characters, ASCII
// digits, letters and punctuation.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "docx/text.h"

namespace trv::tender {

// A word and what it stands for (a role key, a label of the settings, a number as text).
struct Entry {
  Text word;
  std::string value;
};
using Table = std::vector<Entry>;

struct Vocabulary {
  // Traditional characters of the words below and their simplified forms, one to one.
  std::vector<std::pair<char32_t, char32_t>> traditional;

  // Where the format requirements of a tender are: a paragraph naming one of `strong_triggers`,
  // or one of `weak_triggers` together with one of `trigger_companions`, opens a passage;
  // the passage goes on while its paragraphs hold `cues`.
  std::vector<Text> strong_triggers;
  std::vector<Text> weak_triggers;
  std::vector<Text> trigger_companions;
  std::vector<Text> cues;

  // Roles: word → role key ("body", "heading1" … "heading4", "table", "toc", "headings" for
  // every heading level) or a place the settings have no requirements for ("page_number",
  // "header_footer", "other"). Longest words first.
  Table roles;

  Table size_names;        // "小四" → "12", "4号" → "14"
  Table fonts;             // "仿宋GB2312" → "仿宋_GB2312"; a value with Latin letters is a Western font
  Table alignments;        // "两端对齐" → "两端对齐", "中间对齐" → "居中"
  Table paper_sizes;       // "A4" → "A4"
  Table cm_units;          // unit word → factor to centimetres ("mm" → "0.1")
  Table point_units;       // "磅", "pt"
  Table numerals;          // "两" → "2"

  std::vector<Text> negations;     // "不得", "严禁" …
  std::vector<Text> permissions;   // "可", "允许" …
  std::vector<Text> bounds;        // "不小于", "以上" …: a range the settings cannot hold
  std::vector<Text> alternatives;  // "或", "/" between allowed values
  std::vector<Text> requirement_markers;  // a sentence with one of these asks for something
  std::vector<Text> unsettable;           // what no setting checks: binding, copies, printing on one side …

  // Words of each setting.
  std::vector<Text> margin_words, side_rest, side_all, side_each;
  std::vector<Text> line_spacing_words, fixed_words, least_words;
  std::vector<Text> size_context;
  std::vector<Text> paper_words, portrait_words, landscape_words, orientation_exclusions;
  std::vector<Text> black_words, colour_words, colour_context, colour_exclusions;
  std::vector<Text> bold_words, italic_words, underline_words;
  std::vector<Text> indent_words, indent_units;
  std::vector<Text> page_number_words, page_number_asks, header_words, footer_words, only_words;
  std::vector<Text> content_words;  // what a header may not carry (names, logos): a rule on content
  std::vector<Text> place_verbs;    // "设置", "出现" …: what follows a negation about a thing
  Table vertical_places, horizontal_places;  // "底端" → "底端", "右下角" → "底端右侧" …
  std::vector<Text> toc_words, picture_words, table_words, chart_words;
  std::vector<Text> blank_page_words, paragraph_spacing_words, except_open, except_close;
  std::vector<Text> except_after;  // "标题除外": the roles of the clause are excepted
};

// The one vocabulary, built on first use.
const Vocabulary& vocabulary();

}  // namespace trv::tender
