/*
 * Runs a pattern through QRegularExpression and copies the whole match and each group into a
 * RegExMatch.
 */
#include "RegEx.h"

#include <QRegularExpression>

#include "QtSupport.h"

String RegExMatch::SubExpressionString(int64 index) const {
  if (index < 0 || index >= SubExpressionCount()) return "";
  return groups_[static_cast<size_t>(index)];
}

std::shared_ptr<RegExMatch> RegEx::Search(const String& text) const {
  QRegularExpression re(Q(SearchPattern));
  if (!re.isValid()) return nullptr;
  QString subject = Q(text);
  auto m = re.match(subject);
  if (!m.hasMatch()) return nullptr;
  std::vector<String> groups;
  for (int i = 0; i <= m.lastCapturedIndex(); ++i) groups.push_back(S(m.captured(i)));
  // Qt counts UTF-16 units, so the text before the match is re-encoded as UTF-8 to give a byte
  // offset: one "é" before the match gives 2.
  int64 start = static_cast<int64>(subject.left(m.capturedStart(0)).toUtf8().size());
  return std::make_shared<RegExMatch>(std::move(groups), start);
}
