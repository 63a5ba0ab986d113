/*
 * Turns an audit category into the ASCII name written into the JSON, and answers whether a result
 * holds any finding of a given category. Both are stateless lookups over the shared model types.
 */
#include "engine/audit_model.h"

#include <algorithm>

namespace trv {

const char* audit_category_name(AuditCategory category) {
  switch (category) {
    case AuditCategory::sensitive_word: return "sensitive_word";
    case AuditCategory::author: return "author";
    case AuditCategory::company: return "company";
    case AuditCategory::property: return "property";
    case AuditCategory::user_path: return "user_path";
    case AuditCategory::path: return "path";
    case AuditCategory::comment: return "comment";
    case AuditCategory::revision: return "revision";
    case AuditCategory::people: return "people";
    case AuditCategory::hidden_text: return "hidden_text";
    case AuditCategory::vanishing_text: return "vanishing_text";
    case AuditCategory::picture_metadata: return "picture_metadata";
    case AuditCategory::embedded: return "embedded";
  }
  // Reached only when the value matches no enumerator, such as an integer cast to the enum; the
  // default category's name is returned.
  return "property";
}

// Linear scan over the findings; false when there are none.
bool AuditResult::has(AuditCategory category) const {
  return std::any_of(findings.begin(), findings.end(),
                     [&](const AuditFinding& f) { return f.category == category; });
}

}  // namespace trv
