#include "office/story_paragraphs.h"

namespace trv::office {

namespace {

constexpr const char* kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";

class StoryWalker {
 public:
  explicit StoryWalker(docx::Element body) : body_(body) {}

  StoryParagraphs walk() {
    visit_children(body_, false);
    return std::move(story_);
  }

 private:
  void visit_children(docx::Element container, bool in_table) {
    container.for_each_child([&](docx::Element child) { visit(child, in_table); });
  }

  void visit(docx::Element e, bool in_table) {
    if (e.is("p")) {
      // A paragraph's own subtree holds only text-box paragraphs, which are another text.
      story_.keys.push_back(!in_table && e.parent() == body_ ? next_body_index_++ : -1);
      story_.ends_in_table = in_table;
    } else if (e.is("tr")) {
      visit_children(e, true);
      story_.row_ends.push_back(story_.keys.size());
      story_.ends_in_table = true;
    } else if (e.is("tbl")) {
      visit_children(e, true);
    } else if (e.is("AlternateContent", kMarkupCompatibility)) {
      // A suite shows one choice; the fallback repeats the same content.
      visit_children(e.child("Choice", kMarkupCompatibility), in_table);
    } else if (!e.is("sectPr") && !e.is("pPr") && !e.is("tblPr") && !e.is("trPr") && !e.is("tcPr")) {
      // Content controls, custom XML, tracked moves and other block containers.
      visit_children(e, in_table);
    }
  }

  docx::Element body_;
  StoryParagraphs story_;
  int next_body_index_ = 0;
};

}  // namespace

StoryParagraphs story_paragraphs(const docx::Document& document) { return StoryWalker(document.body()).walk(); }

std::optional<std::vector<int>> suite_paragraph_keys(const StoryParagraphs& story, std::size_t count) {
  const std::size_t paragraphs = story.keys.size();
  const std::size_t marks = story.row_ends.size();
  // The closing paragraph after a final table may or may not be listed.
  auto fits = [&](std::size_t listed) { return count == listed || (story.ends_in_table && count == listed + 1); };

  std::vector<int> keys;
  keys.reserve(count);
  if (marks > 0 && fits(paragraphs + marks)) {
    std::size_t next_mark = 0;
    for (std::size_t i = 0; i <= paragraphs; ++i) {
      for (; next_mark < marks && story.row_ends[next_mark] == i; ++next_mark) keys.push_back(-1);
      if (i < paragraphs) keys.push_back(story.keys[i]);
    }
  } else if (fits(paragraphs)) {
    keys = story.keys;
  } else {
    return std::nullopt;
  }
  keys.resize(count, -1);
  return keys;
}

}  // namespace trv::office
