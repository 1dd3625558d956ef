// A value of one of the JSON kinds, as the program reads and compares it.
#pragma once
#include <variant>
#include "Core.h"

class JSONItem;

class Variant {
 public:
  // A scoped enumerator cannot clash with the global String type, yet GCC's -Wshadow reports it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
  enum class Type { Nil, Boolean, Integer, Double, String, Object };
#pragma GCC diagnostic pop

  Variant() = default;
  Variant(bool v) : v_(v) {}
  Variant(int v) : v_(static_cast<int64>(v)) {}
  Variant(int64 v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(const char* v) : v_(String(v)) {}
  Variant(String v) : v_(std::move(v)) {}
  Variant(std::shared_ptr<JSONItem> v);

  Type GetType() const;
  bool IsNil() const { return GetType() == Type::Nil; }
  bool IsNumeric() const { return GetType() == Type::Integer || GetType() == Type::Double; }

  // Conversions; each raises TypeMismatchException where no sensible conversion exists.
  String StringValue() const;     // text as is; numbers in decimal; Booleans "True"/"False"; Nil ""
  int64 IntegerValue() const;     // numbers truncated toward zero; numeric text by Val; Booleans 1/0; Nil 0
  double DoubleValue() const;
  bool BooleanValue() const;      // Booleans; numbers non-zero; Nil False; text raises
  std::shared_ptr<JSONItem> ObjectValue() const;  // a JSON object or array; anything else raises

  bool operator==(const Variant& other) const;

 private:
  std::variant<std::monostate, bool, int64, double, String, std::shared_ptr<JSONItem>> v_;
};

// -1, 0 or 1. Numbers compare by value, texts as texts (byte order); a text that is a whole
// number compares with a number by value; otherwise every number orders before every text.
// Nil orders before everything; Booleans compare as 0 and 1.
int VariantCompare(const Variant& a, const Variant& b);

// The numeric value at the start of a text: optional blanks, sign, digits, fraction, exponent.
// Text that starts with no number gives 0.
double Val(const String& text);
