// Regular-expression search (Perl-compatible syntax).
#pragma once
#include "Core.h"

class RegExMatch {
 public:
  explicit RegExMatch(std::vector<String> groups, int64 start) : groups_(std::move(groups)), start_(start) {}
  int64 SubExpressionCount() const { return static_cast<int64>(groups_.size()); }
  String SubExpressionString(int64 index) const;  // 0: the whole match; "" past the end
  int64 SubExpressionStart() const { return start_; }  // byte offset of the whole match

 private:
  std::vector<String> groups_;
  int64 start_ = 0;
};

class RegEx {
 public:
  String SearchPattern;
  // The first match anywhere in text, or nullptr. An invalid pattern matches nothing.
  std::shared_ptr<RegExMatch> Search(const String& text) const;
};
