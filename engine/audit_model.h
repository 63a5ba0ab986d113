// The anonymity audit's findings: where in the package the bidder could be recognised. Kept
// apart from the eighteen checks, with their own report section and their own JSON array.
#pragma once

#include <string>
#include <vector>

#include "docx/text.h"
#include "docx/xml.h"

namespace trv {

// What a finding is about; the corpus figures and the JSON group findings by it. ASCII names
// (`audit_category_name`) are stable: they are written into the batch checker's JSON.
enum class AuditCategory {
  sensitive_word,    // a word of the user's list, found outside the body and its tables
  author,            // the document's author or last editor
  company,           // company or manager in the document properties
  property,          // any other non-empty identifying document property
  user_path,         // a path in a user's folder (template, data source, linked file …)
  path,              // another local or network path stored in the package
  comment,           // a comment author
  revision,          // a revision author
  people,            // a person of the people part
  hidden_text,       // text formatted hidden
  vanishing_text,    // text the page colour or below 2 pt
  picture_metadata,  // EXIF, XMP, IPTC or PNG text of an embedded picture
  embedded,          // identity inside an embedded Office document
};

const char* audit_category_name(AuditCategory category);

struct AuditFinding {
  AuditCategory category = AuditCategory::property;
  Text place;        // where it lives, e.g. "页眉（第1节，默认）", "脚注 2", "文档属性"
  int page = 0;      // from 1; 0 when the place has no page (properties, headers) or it is unknown
  Text content;      // the excerpt or the stored value
  Text description;  // what was found, for the report's column
  Text keyword;      // the exact offending text inside `content`; may be empty
  // The paragraph the marked copy can mark (empty when the text lives outside any story, for
  // instance in the document properties); its part is the one that holds the element.
  docx::Element paragraph;
  // Its bookmark in the marked copy (_TRV_A001 …); empty when it has none.
  std::string bookmark_name;
};

struct AuditResult {
  std::vector<AuditFinding> findings;
  // Places that could not be read (a broken part, a picture the library refused); each names
  // the place and the reason, for the report's note. The audit goes on without them.
  std::vector<std::string> unreadable;

  bool has(AuditCategory category) const;
};

}  // namespace trv
