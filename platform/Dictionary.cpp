/*
 * Keeps the entries in one vector and finds a key by a linear scan with Find, so each look-up
 * costs time in proportion to the key count. Value and Remove throw when the key is missing;
 * Lookup answers the default instead.
 */
#include "Dictionary.h"

#include "Exceptions.h"
#include "Text.h"

std::vector<std::pair<String, Variant>>::const_iterator Dictionary::Find(const String& key) const {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (Text::EqualsCI(it->first, key)) return it;
  return entries_.end();
}

std::vector<String> Dictionary::Keys() const {
  std::vector<String> keys;
  keys.reserve(entries_.size());
  for (const auto& e : entries_) keys.push_back(e.first);
  return keys;
}

bool Dictionary::HasKey(const String& key) const { return Find(key) != entries_.end(); }

Variant Dictionary::Value(const String& key) const {
  auto it = Find(key);
  if (it == entries_.end()) throw KeyNotFoundException("Key not found: " + key);
  return it->second;
}

void Dictionary::SetValue(const String& key, const Variant& value) {
  auto it = Find(key);
  if (it == entries_.end()) {
    // A new key goes to the end, which keeps insertion order.
    entries_.emplace_back(key, value);
  } else {
    // Find answers a const_iterator, so its index is used to reach the entry for writing; the
    // first spelling of the key is kept.
    entries_[static_cast<size_t>(it - entries_.begin())].second = value;
  }
}

Variant Dictionary::Lookup(const String& key, const Variant& defaultValue) const {
  auto it = Find(key);
  return it == entries_.end() ? defaultValue : it->second;
}

void Dictionary::Remove(const String& key) {
  auto it = Find(key);
  if (it == entries_.end()) throw KeyNotFoundException("Key not found: " + key);
  entries_.erase(it);
}
