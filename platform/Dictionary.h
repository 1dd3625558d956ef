// Text keys to values, kept in insertion order. Keys compare ignoring letter case, so
// "Content-Length" and "content-length" name one entry.
#pragma once
#include "Core.h"
#include "Variant.h"

class Dictionary {
 public:
  int64 KeyCount() const { return static_cast<int64>(entries_.size()); }
  // The keys in insertion order (a replaced value keeps its key's place and first spelling).
  std::vector<String> Keys() const;
  bool HasKey(const String& key) const;
  // The value under key; KeyNotFoundException when there is none.
  Variant Value(const String& key) const;
  void SetValue(const String& key, const Variant& value);
  // The value under key, or defaultValue when there is none.
  Variant Lookup(const String& key, const Variant& defaultValue) const;
  // KeyNotFoundException when there is no such key.
  void Remove(const String& key);
  void RemoveAll() { entries_.clear(); }

 private:
  std::vector<std::pair<String, Variant>>::const_iterator Find(const String& key) const;
  std::vector<std::pair<String, Variant>> entries_;
};
