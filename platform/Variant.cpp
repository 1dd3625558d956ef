#include "Variant.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include "Exceptions.h"
#include "JSONItem.h"

namespace {

enum Index { kNil, kBool, kInt, kDouble, kString, kObject };

constexpr double kTwo63 = 9223372036854775808.0;  // 2^63, exactly representable

// Truncates toward zero; values outside int64 are clamped to its limits, NaN gives 0.
int64 TruncateToInt64(double d) {
  if (std::isnan(d)) return 0;
  if (d >= kTwo63) return std::numeric_limits<int64>::max();
  if (d < -kTwo63) return std::numeric_limits<int64>::min();
  return static_cast<int64>(d);  // in range: exact truncation
}

// Length of the number at text[start...]: sign, digits, fraction, exponent; 0 when none.
size_t NumberLength(const String& text, size_t start) {
  size_t i = start, n = text.size();
  auto digit = [&](size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  if (i < n && text[i] == '.') {
    size_t j = i + 1;
    size_t frac = 0;
    while (digit(j)) ++j, ++frac;
    if (digits + frac > 0) i = j, digits += frac;
  }
  if (digits == 0) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (digit(j)) {
      while (digit(j)) ++j;
      i = j;
    }
  }
  return i - start;
}

size_t SkipBlanks(const String& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}

// The text as an exact int64 when it is a whole number (optional sign, digits only) that fits.
bool ExactInteger(const String& text, size_t start, size_t end, int64& out) {
  const char* b = text.data() + start;
  const char* e = text.data() + end;
  if (b < e && *b == '+') ++b;
  if (b == e || (*b == '-' && b + 1 == e)) return false;
  auto [ptr, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && ptr == e;
}

// A text that is a whole number: optional sign, then digits, nothing else.
bool IsWholeNumberText(const String& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

template <class T>
int Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Exact comparison of an integer with a double (no rounding of either side). NaN orders before
// every number.
int CompareIntDouble(int64 i, double d) {
  if (std::isnan(d)) return 1;
  if (d >= kTwo63) return -1;
  if (d < -kTwo63) return 1;
  double whole = std::trunc(d);
  int64 w = static_cast<int64>(whole);
  if (i != w) return Sign(i, w);
  double frac = d - whole;
  return frac > 0 ? -1 : (frac < 0 ? 1 : 0);
}

int CompareDoubles(double a, double b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
  return Sign(a, b);
}

// A number for comparison: an exact integer when possible.
struct Number {
  bool isInt;
  int64 i;
  double d;
};

int CompareNumbers(const Number& a, const Number& b) {
  if (a.isInt && b.isInt) return Sign(a.i, b.i);
  if (a.isInt) return CompareIntDouble(a.i, b.d);
  if (b.isInt) return -CompareIntDouble(b.i, a.d);
  return CompareDoubles(a.d, b.d);
}

bool AsNumber(const Variant& v, Number& out) {
  switch (v.GetType()) {
    case Variant::Type::Boolean:
      out = {true, v.BooleanValue() ? 1 : 0, 0};
      return true;
    case Variant::Type::Integer:
      out = {true, v.IntegerValue(), 0};
      return true;
    case Variant::Type::Double:
      out = {false, 0, v.DoubleValue()};
      return true;
    default:
      return false;
  }
}

// Rank of the kinds that do not compare by value with each other.
int Rank(Variant::Type t) {
  switch (t) {
    case Variant::Type::Nil: return 0;
    case Variant::Type::Boolean:
    case Variant::Type::Integer:
    case Variant::Type::Double: return 1;
    case Variant::Type::String: return 2;
    case Variant::Type::Object: return 3;
  }
  return 4;
}

}  // namespace

Variant::Variant(std::shared_ptr<JSONItem> v) {
  if (v) v_ = std::move(v);
}

Variant::Type Variant::GetType() const {
  switch (v_.index()) {
    case kBool: return Type::Boolean;
    case kInt: return Type::Integer;
    case kDouble: return Type::Double;
    case kString: return Type::String;
    case kObject: return Type::Object;
    default: return Type::Nil;
  }
}

String Variant::StringValue() const {
  switch (v_.index()) {
    case kNil: return String();
    case kBool: return std::get<bool>(v_) ? "True" : "False";
    case kInt: return std::to_string(std::get<int64>(v_));
    case kDouble: {
      // The shortest of 15, 16 or 17 significant digits that reads back as the same value;
      // the general format drops trailing zeros (2.0 is "2", 1.5 is "1.5") and follows no locale.
      double d = std::get<double>(v_);
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
      char buf[64];
      size_t len = 0;
      for (int precision = 15; precision <= 17; ++precision) {
        len = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, precision).ptr - buf;
        double back = 0;
        std::from_chars(buf, buf + len, back);
        if (back == d) break;
      }
      return String(buf, len);
    }
    case kString: return std::get<String>(v_);
    default: throw TypeMismatchException("An object cannot be converted to text");
  }
}

int64 Variant::IntegerValue() const {
  switch (v_.index()) {
    case kNil: return 0;
    case kBool: return std::get<bool>(v_) ? 1 : 0;
    case kInt: return std::get<int64>(v_);
    case kDouble: return TruncateToInt64(std::get<double>(v_));
    case kString: {
      const String& s = std::get<String>(v_);
      size_t start = SkipBlanks(s);
      size_t len = NumberLength(s, start);
      int64 exact;
      // Whole numbers read exactly (a double would round past 2^53).
      if (len && ExactInteger(s, start, start + len, exact)) return exact;
      return TruncateToInt64(Val(s));
    }
    default: throw TypeMismatchException("An object cannot be converted to an integer");
  }
}

double Variant::DoubleValue() const {
  switch (v_.index()) {
    case kNil: return 0;
    case kBool: return std::get<bool>(v_) ? 1 : 0;
    case kInt: return static_cast<double>(std::get<int64>(v_));
    case kDouble: return std::get<double>(v_);
    case kString: return Val(std::get<String>(v_));
    default: throw TypeMismatchException("An object cannot be converted to a number");
  }
}

bool Variant::BooleanValue() const {
  switch (v_.index()) {
    case kNil: return false;
    case kBool: return std::get<bool>(v_);
    case kInt: return std::get<int64>(v_) != 0;
    case kDouble: return std::get<double>(v_) != 0;
    case kString: throw TypeMismatchException("Text cannot be converted to a Boolean");
    default: throw TypeMismatchException("An object cannot be converted to a Boolean");
  }
}

std::shared_ptr<JSONItem> Variant::ObjectValue() const {
  if (v_.index() != kObject) throw TypeMismatchException("The value is not an object");
  return std::get<std::shared_ptr<JSONItem>>(v_);
}

bool Variant::operator==(const Variant& other) const { return VariantCompare(*this, other) == 0; }

// Ordering used by Variant comparison:
// - Nil orders before everything and equals only Nil.
// - Booleans (0 and 1), integers and doubles compare by value, exactly (an int64 against a double
//   is compared without rounding either). NaN orders before every other number.
// - Texts compare with texts by bytes (case-sensitive).
// - A text that is a whole number (optional sign, digits) compares with a number by its value;
//   any other text orders after every number.
// - Objects order after everything else; two objects are equal only when they are the same one
//   (otherwise ordered by address, which is stable for the objects' life).
int VariantCompare(const Variant& a, const Variant& b) {
  Number na, nb;
  bool aNum = AsNumber(a, na), bNum = AsNumber(b, nb);
  if (aNum && bNum) return CompareNumbers(na, nb);

  auto textAsNumber = [](const Variant& v, Number& out) {
    const String s = v.StringValue();
    if (!IsWholeNumberText(s)) return false;
    int64 exact;
    if (ExactInteger(s, 0, s.size(), exact)) out = {true, exact, 0};
    else out = {false, 0, Val(s)};
    return true;
  };
  if (aNum && b.GetType() == Variant::Type::String) {
    if (textAsNumber(b, nb)) return CompareNumbers(na, nb);
    return -1;
  }
  if (bNum && a.GetType() == Variant::Type::String) {
    if (textAsNumber(a, na)) return CompareNumbers(na, nb);
    return 1;
  }

  int ra = Rank(a.GetType()), rb = Rank(b.GetType());
  if (ra != rb) return Sign(ra, rb);
  if (a.GetType() == Variant::Type::String) {
    int c = a.StringValue().compare(b.StringValue());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (a.GetType() == Variant::Type::Object) {
    auto pa = a.ObjectValue().get(), pb = b.ObjectValue().get();
    return std::less<const JSONItem*>()(pa, pb) ? -1 : (pa == pb ? 0 : 1);
  }
  return 0;  // both Nil
}

double Val(const String& text) {
  size_t start = SkipBlanks(text);
  size_t len = NumberLength(text, start);
  if (len == 0) return 0;
  String number = text.substr(start, len);
  // from_chars reads no "+" and follows no locale; "inf", "nan" and hex never get this far.
  const char* b = number.data();
  const char* e = b + number.size();
  bool negative = false;
  if (*b == '+' || *b == '-') negative = *b++ == '-';
  double value = 0;
  auto [ptr, ec] = std::from_chars(b, e, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Past the double range: decide overflow against underflow by the C library in the C locale.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    value = strtod_l(b, nullptr, cLocale);
  }
  return negative ? -value : value;
}
