/*
 * Reads the requirement sentences of a tender into document settings. read_sentence takes each
 * clause of a sentence through role_in and then through the clause readers in a fixed order, all
 * sharing one SentenceState, so a side, unit, role, topic or page-number place named in one clause
 * serves the clauses after it. Readers write values to the SettingsBuilder under the sentence's
 * quote and set partial for what the settings cannot hold, which makes read_sentence return false.
 * finish runs once after every sentence to link page numbers with the header and footer setting.
 */
#include "tender/phrase_grammar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "tender/phrase_match.h"
#include "tender/vocabulary.h"

namespace trv::tender {

namespace {

// The state of one sentence as its clauses are read.
struct SentenceState {
  std::string role;              // the role the clause speaks of; empty: none named yet
  bool role_named = false;       // a role word was written in the sentence
  bool margin_topic = false;     // the sentence is about margins
  bool spacing_topic = false;    // the last clause was about line spacing
  double unit_factor = 0;        // centimetres per unit of the first length unit the sentence writes
  std::string pending_sides;     // sides named with no value yet
  std::string assigned_sides;    // sides given a value in this sentence
  bool partial = false;          // something the settings cannot hold
  std::string vertical_place;    // "底端" or "顶端" once a clause names it
  bool place_incomplete = false; // a page number's place named by one side only
  std::vector<Flag> forbidden_flags;  // for a later "标题除外"
  std::vector<std::string> excepted;  // roles named in "除…外" or "…除外" so far
  bool colour_topic = false;     // an earlier clause spoke of the colour of text
};

// The role a clause names (the last role word outside "除…外"), and the roles it excepts.
std::string role_in(TextView clause, std::vector<std::string>& excepted) {
  // An except_after word makes the span from the clause start up to it the exception; otherwise
  // the span runs from an except_open word to the next except_close word, and none is used when
  // nothing closes it. Roles inside the span go to excepted, roles outside overwrite role so the
  // last wins; the scan jumps past each matched word so a role inside a longer one is not read
  // twice.
  const Vocabulary& v = vocabulary();
  std::string role;
  std::size_t except_from = npos, except_to = npos;
  const std::size_t after = find_any(clause, v.except_after);
  const std::size_t open = after == npos ? find_any(clause, v.except_open) : npos;
  if (after != npos) {
    except_from = 0, except_to = after;  // "标题除外"
  } else if (open != npos) {
    const std::size_t close = find_any(clause, v.except_close, open + 1);
    if (close != npos) except_from = open, except_to = close;
  }
  for (std::size_t i = 0; i < clause.size();) {
    const Entry* e = entry_at(clause, i, v.roles);
    if (!e) {
      ++i;
      continue;
    }
    if (except_from != npos && i >= except_from && i < except_to) excepted.push_back(e->value);
    else role = e->value;
    i += e->word.size();
  }
  return role;
}

bool is_role_with_requirements(const std::string& role) {
  // rfind at position 0 is a prefix test: every role beginning with "heading" counts.
  return role == "body" || role == "headings" || role.rfind("heading", 0) == 0 || role == "table" || role == "toc";
}

// Sides named by 上/下/左/右 (and 天头/地脚) in a clause, with the values that follow them.
void read_margins(TextView clause, SentenceState& st, SettingsBuilder& out) {
  const Vocabulary& v = vocabulary();
  const bool margin_word = has(clause, v.margin_words);
  const auto ms = measures(clause, v.cm_units);
  const bool unit_here = std::any_of(ms.begin(), ms.end(), [](const Measure& m) { return m.unit; });
  auto side_of = [](char32_t c) -> char {
    return c == U'上' ? 't' : c == U'下' ? 'b' : c == U'左' ? 'l' : c == U'右' ? 'r' : 0;
  };
  // A side character after 以 之 如 向 米 m M or 线 is ignored; otherwise it must end the clause or be
  // followed by a digit or one of the joining characters in ok, so the 上 of 上述 does not count.
  auto side_here = [&](std::size_t i) {
    const char s = side_of(clause[i]);
    if (!s) return false;
    const char32_t prev = i > 0 ? clause[i - 1] : 0;
    if (prev == U'以' || prev == U'之' || prev == U'如' || prev == U'向' || prev == U'米' || prev == U'm' ||
        prev == U'M' || prev == U'线')
      return false;
    const char32_t next = i + 1 < clause.size() ? clause[i + 1] : 0;
    static const Text ok = from_utf8("、上下左右边页距侧空留:为均各都和及与/- ");
    return next == 0 || is_digit(next) || ok.find(next) != npos;
  };
  std::string sides;
  bool any_side = false;
  for (std::size_t i = 0; i < clause.size(); ++i)
    if (side_here(i)) any_side = true;
  // The clause is read only when it names margins, follows a margin clause of the same sentence,
  // or writes a side together with a measure carrying a unit; margin_topic carries the topic on.
  if (!(margin_word || st.margin_topic || (any_side && unit_here))) return;
  st.margin_topic = true;
  const bool rest = has(clause, v.side_rest);
  const bool all = has(clause, v.side_all);
  auto assign = [&](const std::string& targets, double cm) {
    for (char s : targets) {
      out.margin(s, cm);
      if (st.assigned_sides.find(s) == std::string::npos) st.assigned_sides += s;
    }
  };
  for (std::size_t i = 0; i < clause.size(); ++i) {
    if (clause.compare(i, 2, from_utf8("天头")) == 0) sides += 't';
    if (clause.compare(i, 2, from_utf8("地脚")) == 0) sides += 'b';
    if (side_here(i)) {
      sides += side_of(clause[i]);
      continue;
    }
    const auto m = std::find_if(ms.begin(), ms.end(), [&](const Measure& x) { return x.at == i; });
    if (m == ms.end()) continue;
    double cm = m->value;
    // A bare number is converted with the factor of the first unit anywhere in the sentence: 3
    // becomes 3 × unit_factor cm. With no unit in the sentence the value is skipped, its sides are
    // forgotten and the sentence is marked partial.
    if (!m->unit) {
      // A number without its unit: only when the sentence writes the unit once elsewhere.
      if (st.unit_factor <= 0) {
        st.partial = true;
        sides.clear();
        i = m->end - 1;
        continue;
      }
      cm = m->value * st.unit_factor;
    }
    // With no side before the number, rest words target the sides still without a value; all
    // words, or the first value of the sentence, target the pending sides or all four; otherwise
    // only the pending sides. Example: once t and b hold 2 cm, a clause with a rest word and 3 cm
    // gives l and r 3 cm.
    std::string targets = sides;
    if (targets.empty()) {
      if (rest) {
        for (char s : std::string("tblr"))
          if (st.assigned_sides.find(s) == std::string::npos) targets += s;
      } else if (all || st.assigned_sides.empty()) {
        targets = st.pending_sides.empty() ? "tblr" : st.pending_sides;
      } else if (!st.pending_sides.empty()) {
        targets = st.pending_sides;
      }
    }
    if (targets.empty()) {
      st.partial = true;
    } else if (cm <= 0 || cm > 10) {
      st.partial = true;  // not a page margin
    } else {
      assign(targets, cm);
    }
    sides.clear();
    st.pending_sides.clear();
    i = m->end - 1;
  }
  // Sides left without a value wait in pending_sides, so a clause naming 左右 can take its number
  // from the next clause.
  if (!sides.empty()) st.pending_sides = sides;
}

void read_line_spacing(TextView clause, SentenceState& st, SettingsBuilder& out) {
  const Vocabulary& v = vocabulary();
  const bool named = has(clause, v.line_spacing_words);
  const bool sized = has(clause, Words{from_utf8("字号"), from_utf8("号字"), from_utf8("字体")});
  // A clause continues the topic only after a line-spacing clause and without font-size words; any
  // other clause ends it. read_fonts_and_sizes skips clauses on the topic so their numbers are not
  // read as sizes.
  if (!named && !(st.spacing_topic && !sized)) {
    st.spacing_topic = false;
    return;
  }
  st.spacing_topic = true;
  std::optional<std::string> label;
  if (has(clause, v.bounds) || has(clause, v.least_words)) {
    st.partial = true;
    return;
  }
  // Label precedence: 单倍 or 双倍/两倍 words, then the first point measure, then the number just before
  // 倍, then a bare number after 多倍.
  if (has(clause, Words{from_utf8("单倍")})) label = "单倍";
  else if (has(clause, Words{from_utf8("双倍"), from_utf8("两倍")})) label = "2倍";
  // Word's line heights go up to 1584 points; anything else is no line spacing it can hold.
  for (const auto& m : measures(clause, v.point_units))
    if (m.unit && !label) {
      if (!(m.value > 0 && m.value <= 1584)) {
        st.partial = true;
        return;
      }
      label = number_text(m.value) + "磅";
    }
  if (!label) {
    const std::size_t at = clause.find(U'倍');
    if (at != npos) {
      std::size_t start = at;
      while (start > 0 && (is_digit(clause[start - 1]) || clause[start - 1] == U'.')) --start;
      std::size_t end = start;
      if (start < at) {
        const auto n = number_at(clause, start, end);
        if (n && *n > 0 && *n <= 5) label = std::fabs(*n - 1) < 1e-9 ? std::string("单倍") : number_text(*n) + "倍";
      }
    }
    // "多倍行距 1.25"
    if (!label && has(clause, Words{from_utf8("多倍")}))
      for (const auto& m : measures(clause, Table{}))
        if (m.value > 0 && m.value <= 5) {
          label = number_text(m.value) + "倍";
          break;
        }
  }
  if (!label) return;
  if (has(clause, v.alternatives)) {
    st.partial = true;  // "单倍行距或1.5倍行距": a choice the settings cannot hold
    return;
  }
  if (!st.role.empty() && st.role != "body") {
    st.partial = true;  // one line spacing holds for the whole document
    return;
  }
  // The line-spacing check knows these four multiples and any fixed height; another multiple
  // ("1.25倍") is left to the user rather than refused when the run starts.
  static const char* const kMultiples[] = {"单倍", "1.15倍", "1.5倍", "2倍"};
  // 倍 is three bytes in UTF-8, so the last three bytes are compared; fixed heights ending in 磅
  // pass this check.
  if (label->size() >= 3 && label->compare(label->size() - 3, 3, "倍") == 0 &&
      std::find(std::begin(kMultiples), std::end(kMultiples), *label) == std::end(kMultiples)) {
    st.partial = true;
    return;
  }
  out.text("line_spacing", *label);
}

// Sizes named in a clause ("小四", "4号", "12磅"); empty when a range is asked.
std::vector<double> sizes_in(TextView clause, SentenceState& st) {
  const Vocabulary& v = vocabulary();
  std::vector<double> out;
  for (std::size_t i = 0; i < clause.size();) {
    const char32_t prev = i > 0 ? clause[i - 1] : 0;
    std::size_t start = i;
    // Skipping the 小 of 大小 makes 大小四号 match from 四 rather than from 小.
    if (prev == U'大' && clause[i] == U'小') ++start;  // "字体大小四号"
    // Not "第一号", nor the "4号" of "14号".
    const bool after_digit = is_digit(prev) && is_digit(clause[start]);
    const Entry* e = prev == U'第' || after_digit ? nullptr : entry_at(clause, start, v.size_names);
    if (e) {
      out.push_back(std::stod(e->value));
      i = start + e->word.size();
    } else {
      ++i;
    }
  }
  // Point values count as sizes only in a clause with a size word, and only from 5 to 72.
  if (has(clause, Words{from_utf8("字号"), from_utf8("号字"), from_utf8("字"), from_utf8("大小")}))
    for (const auto& m : measures(clause, v.point_units))
      if (m.unit && m.value >= 5 && m.value <= 72) out.push_back(m.value);
  if (!out.empty() && has(clause, v.bounds)) {
    st.partial = true;
    return {};
  }
  // Largest first with duplicates removed: {12, 10.5, 12} becomes {12, 10.5}.
  std::sort(out.begin(), out.end(), std::greater<double>());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void read_fonts_and_sizes(TextView clause, SentenceState& st, SettingsBuilder& out) {
  const Vocabulary& v = vocabulary();
  if (has(clause, v.line_spacing_words) || st.spacing_topic) return;
  std::vector<std::pair<bool, std::string>> fonts;
  for (std::size_t i = 0; i < clause.size();) {
    const Entry* e = entry_at(clause, i, v.fonts);
    if (!e) {
      ++i;
      continue;
    }
    // A forbidden font cannot be set; others are kept with a flag that is true when the name's
    // first UTF-8 byte is ASCII.
    if (stance(clause, i, e->word.size()) == Stance::forbids) st.partial = true;
    else fonts.emplace_back(static_cast<unsigned char>(e->value[0]) < 0x80, e->value);  // a Western font's name is Latin
    i += e->word.size();
  }
  const std::vector<double> sizes = sizes_in(clause, st);
  if (fonts.empty() && sizes.empty()) return;
  const std::string role = st.role.empty() ? "body" : st.role;
  if (!is_role_with_requirements(role)) {
    st.partial = true;  // page numbers, covers, captions: no settings for their fonts
    return;
  }
  // Only the first font of each script is set; sizes are passed for the role even when the clause
  // named only fonts.
  bool latin_done = false, chinese_done = false;
  for (const auto& [latin, name] : fonts) {
    bool& done = latin ? latin_done : chinese_done;
    if (done) {
      st.partial = true;  // two fonts for one script: a choice the settings cannot hold
      continue;
    }
    done = true;
    out.font(role, latin, name);
  }
  out.sizes(role, sizes);
}

void read_flags(TextView clause, SentenceState& st, SettingsBuilder& out) {
  const Vocabulary& v = vocabulary();
  const std::pair<const Words*, Flag> kinds[] = {
      {&v.bold_words, Flag::bold}, {&v.italic_words, Flag::italic}, {&v.underline_words, Flag::underline}};
  for (const auto& [ws, flag] : kinds) {
    std::size_t len = 0;
    // Only the first word of each kind is judged; its stance gives 不允许, 允许 or 必须.
    const std::size_t at = find_any(clause, *ws, 0, &len);
    if (at == npos) continue;
    const std::string role = st.role.empty() ? "body" : st.role;
    if (!is_role_with_requirements(role)) {
      st.partial = true;
      continue;
    }
    // "不得加粗、倾斜": the negation before the first of a list holds for the list.
    const Stance s = stance(clause, at, len);
    out.flag(role, flag, s == Stance::forbids ? "不允许" : s == Stance::allows ? "允许" : "必须");
    // Recorded so a later clause excepting a role can allow the flag there; roles excepted in
    // earlier clauses are allowed it at once.
    if (s == Stance::forbids) st.forbidden_flags.push_back(flag);
    for (const std::string& other : st.excepted)
      if (is_role_with_requirements(other) && s == Stance::forbids) out.flag(other, flag, "允许");
  }
}

void read_alignment_and_indent(TextView clause, SentenceState& st, SettingsBuilder& out) {
  const Vocabulary& v = vocabulary();
  const std::string role = st.role.empty() ? "body" : st.role;
  // Alignment is read only where a role is named: "图片居中" speaks of pictures.
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < clause.size();) {
    const Entry* e = entry_at(clause, i, v.alignments);
    if (!e) {
      ++i;
      continue;
    }
    if (stance(clause, i, e->word.size()) == Stance::forbids) st.partial = true;
    else if (std::find(labels.begin(), labels.end(), e->value) == labels.end()) labels.push_back(e->value);
    i += e->word.size();
  }
  if (!labels.empty()) {
    // Alignment is set only when some clause named a role with settings and this clause speaks of
    // neither pictures nor charts; otherwise it is partial for a role with settings or no role,
    // and dropped silently for other roles.
    if (!st.role_named || !is_role_with_requirements(role) || has(clause, v.picture_words) || has(clause, v.chart_words)) {
      if (is_role_with_requirements(role) || st.role.empty()) st.partial = true;
    } else {
      out.alignments(role, labels);
    }
  }
  std::size_t len = 0;
  const std::size_t at = find_any(clause, v.indent_words, 0, &len);
  if (at == npos) return;
  // Spaces, ':' and 为 after the indent word are skipped before the number or numeral word; 首行缩进2字符
  // gives 2, and a character unit must follow.
  std::size_t i = skip_spaces(clause, at + len);
  while (i < clause.size() && (clause[i] == U':' || clause[i] == from_utf8("为")[0])) i = skip_spaces(clause, i + 1);
  std::optional<double> chars;
  std::size_t end = i;
  if (const auto n = number_at(clause, i, end)) chars = *n;
  else if (const Entry* e = entry_at(clause, i, v.numerals)) chars = std::stod(e->value), end = i + e->word.size();
  if (!chars) return;
  if (!entry_at(clause, skip_spaces(clause, end), Table{{from_utf8("个字符"), ""}, {from_utf8("字符"), ""},
                                                        {from_utf8("个字"), ""}, {from_utf8("字"), ""}, {from_utf8("格"), ""}})) {
    st.partial = true;  // an indent in centimetres: the settings count characters
    return;
  }
  // An indent for a role without settings is dropped without marking partial.
  if (!is_role_with_requirements(role)) return;
  if (!(*chars >= 0 && *chars <= 100)) {
    st.partial = true;  // no indent a line can hold: left to the user, not refused when the run starts
    return;
  }
  out.indent(role, *chars);
}

void read_paper(TextView clause, SentenceState& st, SettingsBuilder& out) {
  const Vocabulary& v = vocabulary();
  std::optional<std::string> size;
  for (std::size_t i = 0; i < clause.size(); ++i) {
    const char32_t prev = i > 0 ? clause[i - 1] : 0;
    // No match right after a Latin letter; both sides are upper-cased within a six-character
    // window and a following digit rejects the match, so were A4 an entry, a4 would match it but
    // A40 would not. A later entry matching at the same position replaces an earlier one.
    if ((prev >= U'A' && prev <= U'Z') || (prev >= U'a' && prev <= U'z')) continue;
    Text upper(clause.substr(i, 6));
    for (char32_t& c : upper)
      if (c >= U'a' && c <= U'z') c -= 32;
    const Entry* e = nullptr;
    for (const Entry& p : v.paper_sizes) {
      Text w = p.word;
      for (char32_t& c : w)
        if (c >= U'a' && c <= U'z') c -= 32;
      if (upper.compare(0, w.size(), w) == 0 && (i + w.size() >= clause.size() || !is_digit(clause[i + w.size()]))) e = &p;
    }
    if (e) {
      size = e->value;
      break;
    }
  }
  const bool allowed = has(clause, v.permissions);
  const bool excluded = has(clause, v.orientation_exclusions);
  std::size_t len = 0;
  const std::size_t land = find_any(clause, v.landscape_words, 0, &len);
  // A forbidden landscape word gives portrait only, an allowed one landscape allowed, and a plain
  // statement cannot be held. Portrait words alone give portrait only unless the clause excludes
  // orientation or grants a permission.
  if (land != npos && !excluded) {
    const Stance s = stance(clause, land, len);
    if (s == Stance::forbids) out.text("paper_orientation", "仅允许竖向");
    else if (s == Stance::allows) out.text("paper_orientation", "允许存在横向");
    else st.partial = true;
  } else if (has(clause, v.portrait_words) && !excluded && !allowed) {
    out.text("paper_orientation", "仅允许竖向");
  }
  if (!size) return;
  if (allowed || out.was_set("paper_size") || has(clause, v.except_open)) {
    st.partial = true;  // a second size for some pages: the settings hold one
    return;
  }
  out.text("paper_size", *size);
}

void read_colour(TextView clause, SentenceState& st, SettingsBuilder& out) {
  const Vocabulary& v = vocabulary();
  std::size_t black_len = 0, colour_len = 0;
  const std::size_t black = find_any(clause, v.black_words, 0, &black_len);
  const std::size_t colour = find_any(clause, v.colour_words, 0, &colour_len);
  const bool context = has(clause, v.colour_context) || has(clause, Words{from_utf8("打印")});
  // Without black or colour words the clause only builds the topic that later clauses of the
  // sentence use in place of context.
  if (black == npos && colour == npos) {
    st.colour_topic |= context && has(clause, Words{from_utf8("颜色")});  // "文字颜色：…"
    return;
  }
  if (has(clause, v.colour_exclusions)) {
    st.colour_topic |= context;
    return;
  }
  // Colour words count only with context in this clause, an earlier colour clause or a named role.
  // A forbidden colour means black only, an allowed one permits other colours, else a stated black
  // word sets black.
  if (!context && !st.colour_topic && !st.role_named) return;
  if (colour != npos) {
    const Stance s = stance(clause, colour, colour_len);
    if (s == Stance::forbids) return out.text("text_color", "黑色");
    if (s == Stance::allows) return out.text("text_color", "允许其他颜色");
  }
  if (black != npos && stance(clause, black, black_len) == Stance::states) out.text("text_color", "黑色");
}

// The vertical and horizontal place of page numbers named in a clause, as one label; the
// vertical place may come from an earlier clause ("页脚仅设置页码，页码居中").
std::optional<std::string> page_number_place(TextView clause, SentenceState& st) {
  const Vocabulary& v = vocabulary();
  std::string vertical, horizontal;
  for (std::size_t i = 0; i < clause.size(); ++i) {
    if (const Entry* e = entry_at(clause, i, v.vertical_places); e && vertical.empty()) vertical = e->value;
    if (const Entry* e = entry_at(clause, i, v.horizontal_places); e && horizontal.empty()) horizontal = e->value;
  }
  if (!vertical.empty()) st.vertical_place = vertical;
  // No label until both parts are known; it joins the remembered vertical value with this clause's
  // horizontal one.
  if (st.vertical_place.empty() || horizontal.empty()) return std::nullopt;
  return st.vertical_place + horizontal;
}

bool names_place(TextView clause, const Table& places) {
  for (std::size_t i = 0; i < clause.size(); ++i)
    if (entry_at(clause, i, places)) return true;
  return false;
}

void read_pages(TextView clause, SentenceState& st, SettingsBuilder& out) {
  const Vocabulary& v = vocabulary();
  // A header or footer clause records its vertical place even without a page-number word.
  if (has(clause, v.footer_words) || has(clause, v.header_words)) (void)page_number_place(clause, st);
  std::size_t len = 0;
  const std::size_t number = find_any(clause, v.page_number_words, 0, &len);
  const bool toc = has(clause, v.toc_words);
  if (number != npos) {
    const Stance s = stance(clause, number, len);
    if (toc) {
      if (s == Stance::forbids) out.text("toc_page_numbers", "不允许");
      else out.text("toc_page_numbers", "允许");
    } else if (s == Stance::forbids) {
      out.text("page_number", "不允许");
    } else if (s == Stance::allows) {
      out.text("page_number", "允许");
    } else if (has(clause, v.page_number_asks) || page_number_place(clause, st)) {
      out.text("page_number", "必须");
    } else if (has(clause, v.content_words) || has(clause, v.negations)) {
      st.partial = true;
    }
    if (s != Stance::forbids && !toc) {
      if (const auto place = page_number_place(clause, st)) {
        out.text("page_number_position", *place);
        st.place_incomplete = false;
      } else if (names_place(clause, v.vertical_places) || names_place(clause, v.horizontal_places)) {
        st.place_incomplete = true;  // a later clause may complete it
      }
    }
  }
  std::size_t hl = 0, fl = 0;
  const std::size_t header = find_any(clause, v.header_words, 0, &hl);
  const std::size_t footer = find_any(clause, v.footer_words, 0, &fl);
  if (header != npos || footer != npos) {
    // npos is the largest size_t, so min picks the one written, or the earlier of the two; its
    // stance decides.
    const std::size_t at = std::min(header, footer);
    const Stance s = stance(clause, at, at == header ? hl : fl);
    if (number != npos && has(clause, v.only_words)) out.text("header_footer", "仅页码");
    else if (s == Stance::forbids) out.text("header_footer", "不允许");
    else if (s == Stance::allows) out.text("header_footer", "允许");
    else if (has(clause, v.negations) || has(clause, v.content_words)) st.partial = true;
  }
}

void read_objects(TextView clause, SentenceState& st, SettingsBuilder& out) {
  const Vocabulary& v = vocabulary();
  // "除图表外，一律为黑色" names figures as an exception to another rule, not as allowed.
  const bool excepting = has(clause, v.except_open) || has(clause, v.except_after);
  auto judge = [&](const Words& ws, std::initializer_list<const char*> keys) {
    std::size_t len = 0;
    const std::size_t at = find_any(clause, ws, 0, &len);
    // Nothing is judged in an excepting clause; any stance but forbids, a plain statement
    // included, reads as 允许.
    if (at == npos || excepting) return;
    const std::string value = stance(clause, at, len) == Stance::forbids ? "不允许" : "允许";
    for (const char* key : keys) out.text(key, value);
  };
  judge(v.picture_words, {"pictures"});
  judge(v.chart_words, {"pictures", "tables"});
  // The bare word 表 is judged only when the role is table or the clause has a table word.
  if (st.role == "table" || has(clause, v.table_words)) judge(Words{from_utf8("表")}, {"tables"});
  std::size_t len = 0;
  const std::size_t blank = find_any(clause, v.blank_page_words, 0, &len);
  if (blank != npos) {
    const Stance s = stance(clause, blank, len);
    if (s == Stance::forbids) out.text("blank_page", "不允许");
    else if (s == Stance::allows) out.text("blank_page", "允许");
    else st.partial = true;
  }
  const std::size_t spacing = find_any(clause, v.paragraph_spacing_words, 0, &len);
  if (spacing != npos) {
    const auto ms = measures(clause, Table{});
    // Measures all zero, as in 段前0行段后0行, read as not allowed; other numbers or an allowing stance
    // as allowed; a bare mention sets nothing.
    const bool zero = !ms.empty() && std::all_of(ms.begin(), ms.end(), [](const Measure& m) { return m.value == 0; });
    const Stance s = stance(clause, spacing, len);
    if (s == Stance::forbids || zero) out.text("paragraph_spacing", "不允许");
    else if (s == Stance::allows || !ms.empty()) out.text("paragraph_spacing", "允许");
  }
}

}  // namespace

bool is_requirement(const Sentence& sentence) {
  const Vocabulary& v = vocabulary();
  const Text& s = sentence.text;
  if (s.size() < 6) return false;
  // A heading such as "技术暗标编制要求：" asks for nothing itself.
  Text t = s;
  while (!t.empty() && (t.back() == U':' || t.back() == U' ')) t.pop_back();
  const Text yaoqiu = from_utf8("要求"), shuoming = from_utf8("说明");
  // Full-width commas are ASCII here; min keeps the suffix test inside a string shorter than the
  // suffix.
  if (t.size() < 30 && t.find(U',') == npos &&
      (t.compare(t.size() - std::min(t.size(), yaoqiu.size()), yaoqiu.size(), yaoqiu) == 0 ||
       t.compare(t.size() - std::min(t.size(), shuoming.size()), shuoming.size(), shuoming) == 0))
    return false;
  return has(s, v.requirement_markers);
}

bool read_sentence(const Sentence& sentence, SettingsBuilder& out) {
  out.begin_sentence(sentence.quote);
  SentenceState st;
  const Vocabulary& v = vocabulary();
  // The first cm unit anywhere in the sentence is found before the clauses are read, so a bare
  // number in an earlier clause can use a unit written later.
  for (std::size_t i = 0; i < sentence.text.size() && st.unit_factor <= 0; ++i)
    if (const Entry* unit = entry_at(sentence.text, i, v.cm_units)) st.unit_factor = std::stod(unit->value);
  for (const Text& clause : clauses_of(sentence.text)) {
    std::vector<std::string> excepted;
    const std::string role = role_in(clause, excepted);
    if (!role.empty()) st.role = role, st.role_named = true;
    // "正文不得加粗，标题除外": what was forbidden is allowed for the excepted roles.
    for (const std::string& other : excepted)
      if (is_role_with_requirements(other))
        for (Flag f : st.forbidden_flags) out.flag(other, f, "允许");
    st.excepted.insert(st.excepted.end(), excepted.begin(), excepted.end());
    // Order matters: read_line_spacing sets spacing_topic before read_fonts_and_sizes tests it,
    // and read_flags uses the excepted roles gathered so far.
    read_margins(clause, st, out);
    read_line_spacing(clause, st, out);
    read_fonts_and_sizes(clause, st, out);
    read_flags(clause, st, out);
    read_alignment_and_indent(clause, st, out);
    read_paper(clause, st, out);
    read_colour(clause, st, out);
    read_pages(clause, st, out);
    read_objects(clause, st, out);
  }
  // Fails on anything partial, a one-sided page-number place, or a requirement naming something
  // unsettable; otherwise passes if a value was set in this sentence or nothing is asked, so a
  // requirement read into nothing is listed.
  if (st.partial || st.place_incomplete || (has(sentence.text, v.unsettable) && is_requirement(sentence))) return false;
  return out.set_in_sentence() > 0 || !is_requirement(sentence);
}

void finish(SettingsBuilder& out) {
  // With no sentence behind page_number, or with page numbers forbidden, nothing is implied.
  const std::string* asked = out.source_of("page_number");
  const std::string& wanted = out.config().page_number;
  if (!asked || wanted == "不允许") return;
  // With no header/footer setting, 仅页码 is attributed to the page-number sentence; a 不允许 setting
  // becomes 仅页码 under its own quote; other values stay.
  if (!out.was_set("header_footer")) {
    out.text_from("header_footer", "仅页码", *asked);
  } else if (out.config().header_footer == "不允许") {
    // "页眉页脚不设置任何内容" beside "页码居中置于页面底端": nothing but the page number.
    const std::string quote = *out.source_of("header_footer");
    out.text_from("header_footer", "仅页码", quote);
  }
}

}  // namespace trv::tender
