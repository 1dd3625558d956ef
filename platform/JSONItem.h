// A JSON object or array held by reference: nested items are shared, not copied.
#pragma once
#include "Core.h"
#include "Variant.h"

class Dictionary;

class JSONItem : public std::enable_shared_from_this<JSONItem> {
 public:
  static std::shared_ptr<JSONItem> NewObject();
  static std::shared_ptr<JSONItem> NewArray();
  // Parses an object or array; raises JSONException for anything else or for invalid text.
  static std::shared_ptr<JSONItem> Parse(const String& text);
  // An object with one member per entry, in the Dictionary's key order.
  static std::shared_ptr<JSONItem> FromDictionary(const Dictionary& d);

  bool IsArray() const { return isArray_; }

  // Object members (raise JSONException on an array).
  bool HasName(const String& name) const;
  Variant Value(const String& name) const;                 // KeyNotFoundException when missing
  void SetValue(const String& name, const Variant& value);  // keeps the first insertion's place
  std::shared_ptr<JSONItem> Child(const String& name) const;  // the member as an item; JSONException if not one
  std::vector<String> Names() const;
  void Remove(const String& name);

  // Array elements (raise JSONException on an object).
  Variant ValueAt(int64 index) const;                       // OutOfBoundsException
  std::shared_ptr<JSONItem> ChildAt(int64 index) const;
  void Add(const Variant& value);

  int64 Count() const;  // members of an object, elements of an array

  bool Compact = true;  // ToString: compact, or pretty with 2-space indentation
  String ToString() const;  // slashes escaped as "\/"

 private:
  bool isArray_ = false;
  std::vector<std::pair<String, Variant>> members_;
  std::vector<Variant> elements_;
  friend struct JSONConvert;
};
