#include "tender/tender_reader.h"

#include "tender/normalize.h"
#include "tender/phrase_grammar.h"
#include "tender/settings_builder.h"
#include "tender/tender_text.h"
#include "tender/vocabulary.h"

namespace trv::tender {

const char* const kNoPassageMessage =
    "招标文件中未找到暗标（技术标）格式要求，未设置任何检查选项；请对照招标文件手动设置";

namespace {

// A passage goes on while its paragraphs speak of format; this many paragraphs in a row
// without a word of format end it, and no passage is longer than kMaxPassage paragraphs.
constexpr int kMaxQuietParagraphs = 4;
constexpr std::size_t kMaxPassage = 120;
constexpr std::size_t kMaxHeadingLength = 40;
// A requirement is said in a sentence of a few lines; a longer "sentence" (a text without
// punctuation) is not read, which also keeps the reading linear in the text.
constexpr std::size_t kMaxSentence = 1000;

bool contains_any(const Text& s, const std::vector<Text>& words) {
  for (const Text& w : words)
    if (s.find(w) != Text::npos) return true;
  return false;
}

// A paragraph opens a passage: a heading with a strong word ("技术暗标编制要求"), a longer
// paragraph with a strong word and a word of format (not "技术标采用暗标评审" in the rules of
// evaluation), or a weak word with a word of format in it or in the next few paragraphs.
bool opens_passage(const std::vector<Text>& normal, std::size_t i) {
  const Vocabulary& v = vocabulary();
  if (contains_any(normal[i], v.strong_triggers))
    return normal[i].size() <= kMaxHeadingLength || contains_any(normal[i], v.trigger_companions);
  if (!contains_any(normal[i], v.weak_triggers)) return false;
  for (std::size_t j = i; j < normal.size() && j <= i + 3; ++j)
    if (contains_any(normal[j], v.trigger_companions)) return true;
  return false;
}

// Reads the sentences of paragraphs [begin, end).
void read_passage(const std::vector<Text>& paragraphs, std::size_t begin, std::size_t end, SettingsBuilder& builder,
                  TenderSettings& out) {
  for (std::size_t i = begin; i < end; ++i)
    for (const Sentence& s : split_sentences(paragraphs[i]))
      if (s.text.size() <= kMaxSentence && !read_sentence(s, builder) && !s.quote.empty()) {
        bool listed = false;
        for (const std::string& u : out.unhandled) listed |= u == s.quote;
        if (!listed) out.unhandled.push_back(s.quote);
      }
}

}  // namespace

TenderSettings read_tender_paragraphs(const std::vector<Text>& paragraphs) {
  TenderSettings out;
  SettingsBuilder builder(out);
  const Vocabulary& v = vocabulary();
  std::vector<Text> normal;
  normal.reserve(paragraphs.size());
  for (const Text& p : paragraphs) normal.push_back(normalize(p).text);
  for (std::size_t i = 0; i < normal.size();) {
    if (!opens_passage(normal, i)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1, last_cue = i;
    int quiet = 0;
    while (end < normal.size() && end - i < kMaxPassage && quiet < kMaxQuietParagraphs) {
      if (contains_any(normal[end], v.cues)) {
        quiet = 0;
        last_cue = end;
      } else if (!normal[end].empty()) {
        ++quiet;
      }
      ++end;
    }
    read_passage(paragraphs, i, last_cue + 1, builder, out);
    i = last_cue + 1;
  }
  finish(builder);
  out.found_passage = !out.sources.empty();
  // Requirement sentences are listed only beside settings read from the same tender: without
  // any, the passages found were mentions of the technical bid, not its rules.
  if (!out.found_passage) out.unhandled.clear();
  return out;
}

TenderSettings read_pasted_requirements(const std::string& utf8) {
  const Text text = from_utf8(utf8);
  std::vector<Text> paragraphs;
  for (std::size_t i = 0; i <= text.size();) {
    std::size_t j = text.find_first_of(U"\n\r", i);
    if (j == Text::npos) j = text.size();
    if (j > i) paragraphs.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  TenderSettings out;
  SettingsBuilder builder(out);
  read_passage(paragraphs, 0, paragraphs.size(), builder, out);
  finish(builder);
  out.found_passage = !out.sources.empty() || !out.unhandled.empty();
  return out;
}

CheckConfig apply_tender_settings(CheckConfig current, const TenderSettings& read) {
  const CheckConfig& from = read.config;
  for (const auto& [key, sentence] : read.sources) {
    if (key.rfind("roles.", 0) == 0) {
      const std::size_t dot = key.find('.', 6);
      if (dot == std::string::npos) continue;
      const std::string role = key.substr(6, dot - 6), field = key.substr(dot + 1);
      const auto it = from.roles.find(role);
      if (it == from.roles.end()) continue;
      const RoleRequirements& r = it->second;
      RoleRequirements& to = current.roles[role];
      if (field == "chinese_font") to.chinese_font = r.chinese_font;
      else if (field == "english_font") to.english_font = r.english_font;
      else if (field == "font_size") to.font_sizes = r.font_sizes;
      else if (field == "bold") to.bold = r.bold;
      else if (field == "italic") to.italic = r.italic;
      else if (field == "underline") to.underline = r.underline;
      else if (field == "alignment") to.alignments = r.alignments;
      else if (field == "first_line_indent") to.first_line_indent = r.first_line_indent;
      continue;
    }
    if (key == "margin_top") current.margin_top = from.margin_top, current.whole_number_members.erase(key);
    else if (key == "margin_bottom") current.margin_bottom = from.margin_bottom, current.whole_number_members.erase(key);
    else if (key == "margin_left") current.margin_left = from.margin_left, current.whole_number_members.erase(key);
    else if (key == "margin_right") current.margin_right = from.margin_right, current.whole_number_members.erase(key);
    else if (key == "font_size") current.font_size = from.font_size;
    else if (const auto field = text_option(key)) current.*field = from.*field;
  }
  return current;
}

TenderSettings read_tender_file(const std::filesystem::path& path) {
  return read_tender_paragraphs(tender_paragraphs(path));
}

}  // namespace trv::tender
