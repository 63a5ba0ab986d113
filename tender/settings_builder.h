// Where the phrase grammar puts what it reads: the settings with the sentence of each value.
// Rules for roles: "headings" (a requirement of every heading level) never replaces what a
// sentence said of one level; the body's fonts and one size are the top-level keys.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tender/tender_reader.h"

namespace trv::tender {

enum class Flag { bold, italic, underline };

class SettingsBuilder {
 public:
  explicit SettingsBuilder(TenderSettings& out) : out_(out) {}

  // The sentence that the following values come from.
  void begin_sentence(const std::string& quote);
  // Values set since begin_sentence.
  int set_in_sentence() const { return set_in_sentence_; }

  void margin(char side, double cm);  // side: 't', 'b', 'l', 'r'
  void text(const std::string& key, const std::string& value);  // a top-level label
  void font(const std::string& role, bool latin, const std::string& name);
  void sizes(const std::string& role, const std::vector<double>& points);
  void flag(const std::string& role, Flag flag, const std::string& value);
  void alignments(const std::string& role, const std::vector<std::string>& labels);
  void indent(const std::string& role, double chars);

  const CheckConfig& config() const { return out_.config; }
  // True when `key` was set (by any sentence so far).
  bool was_set(const std::string& key) const;
  const std::string* source_of(const std::string& key) const;
  // Sets a top-level label with another key's sentence as its source.
  void text_from(const std::string& key, const std::string& value, const std::string& quote);

 private:
  void record(const std::string& key);
  RoleRequirements& role(const std::string& key) { return out_.config.roles[key]; }
  // The role keys a role word stands for, with whether a general word is written.
  template <typename F>
  void each_role(const std::string& role, const std::string& field, F&& apply);

  TenderSettings& out_;
  std::string quote_;
  int set_in_sentence_ = 0;
  std::set<std::string> specific_;  // key paths set for one heading level by name
};

}  // namespace trv::tender
