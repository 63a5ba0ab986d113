// The stories of a WordprocessingML part as the anonymity audit reads them: every text that
// the sensitive-word check of the body does not see (text boxes, content controls, deleted and
// inserted revisions, field codes, hidden text, picture descriptions, hyperlink targets,
// charts, SmartArt, embedded object names, nested tables), each with the place it lives in,
// and on the way the hidden and vanishing text.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "docx/document.h"
#include "engine/audit_model.h"
#include "engine/audit_package.h"
#include "engine/run_format.h"

namespace trv::audit {

// One text in which the sensitive words are searched.
struct TextPiece {
  Text place;
  int page = 0;
  Text text;
  docx::Element paragraph;  // the paragraph holding it; empty when it lives outside any paragraph
};

// What a walk has gathered.
struct StoryHarvest {
  std::vector<TextPiece> pieces;
  std::vector<AuditFinding> findings;       // hidden and vanishing text
  // Pages of the first reference to each note or comment, by its w:id.
  std::map<std::string, int> footnote_pages, endnote_pages, comment_pages;
  std::vector<std::string> unreadable;      // related parts that could not be read, with the reason
};

// Walks the stories of one part. `package` and `part_name` resolve the part's relationships
// (hyperlinks, charts, SmartArt, embedded objects); `doc`, when given, supplies the paragraph
// styles that vanishing text is judged with.
class StoryWalker {
 public:
  StoryWalker(const docx::ZipReader& package, std::string part_name, const docx::Document* doc,
              StoryHarvest& harvest);

  // The page colour (six hexadecimal digits) that text must not take; "FFFFFF" by default.
  void set_page_colour(std::string colour) { page_colour_ = std::move(colour); }

  // Walks `container`'s content as the story `place` on page `page`. `covered` tells that the
  // text of its direct paragraphs (and of table cells directly in it) is already searched by the
  // body's sensitive-word check, so only what that check misses is collected.
  void walk(docx::Element container, const Text& place, int page, bool covered);
  // The same for one element and what it holds (a body paragraph, table or content control).
  void walk_element(docx::Element e, const Text& place, int page, bool covered);

 private:
  struct Context {
    Text place;
    int page;
    bool covered;
    docx::Element paragraph;  // the innermost paragraph around the element visited
  };
  struct ParagraphTexts;

  void visit(docx::Element e, const Context& ctx, int depth);
  void visit_children(docx::Element e, const Context& ctx, int depth);
  void table(docx::Element tbl, const Context& ctx, int depth);
  void paragraph(docx::Element p, const Context& ctx, int depth);
  void scan(docx::Element e, ParagraphTexts& texts, int container, const Context& ctx, int depth);
  void run(docx::Element r, ParagraphTexts& texts, int container, const Context& ctx, int depth);
  void drawing_attributes(docx::Element e, const Context& ctx);
  void related_part_text(const std::string& rel_id, const Text& place, const Context& ctx,
                         const std::function<bool(docx::Element)>& wanted);
  void add_piece(const Text& place, int page, Text text, docx::Element paragraph);
  const Relationship* relationship(const std::string& id);

  const docx::ZipReader& package_;
  std::string part_name_;
  const docx::Document* doc_;
  StoryHarvest& harvest_;
  std::string page_colour_ = "FFFFFF";
  std::map<std::string, Relationship> rels_;
  bool rels_read_ = false;
};

// "{base} / {what}", or `what` alone when the base is empty.
Text sub_place(const Text& base, std::string_view what);

}  // namespace trv::audit
