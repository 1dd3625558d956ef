/*
 * Checks how Val reads a leading number, how Variant converts between numbers, booleans, texts,
 * Nil and JSON objects, and how VariantCompare orders values across those kinds. A conversion that
 * cannot apply throws TypeMismatchException. Out-of-range numbers clamp to the nearest limit
 * instead of wrapping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/JSONItem.h"
#include "platform/Variant.h"

namespace {

TEST(Variant, ValReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
  // Val skips leading blanks and reads the longest prefix that forms a decimal number, dropping a
  // trailing dot or an exponent that has no digits. So "1e+" reads 1, while "- 5" reads 0 because
  // the sign must touch the digits. "0x1A", "inf" and "12,5" stop at their first character that
  // doesn't fit. No number gives 0, and 1e-400 underflows to 0.
  const Case cases[] = {
      {"12", 12},
      {"  -3.5e2xyz", -350},
      {"\t42", 42},
      {"+7", 7},
      {".5", 0.5},
      {"1.", 1},
      {"1.5.6", 1.5},
      {"1e", 1},
      {"1e+", 1},
      {"2E3", 2000},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"- 5", 0},
      {".", 0},
      {"inf", 0},
      {"nan", 0},
      {"Infinity", 0},
      {"0x1A", 0},
      {"1e-400", 0},
      {"4611686018427387904", 4611686018427387904.0},
      {"12,5", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(Val("1e400")));
}

TEST(Variant, Conversions) {
  EXPECT_EQ(Variant(1.5).StringValue(), "1.5");
  EXPECT_EQ(Variant(2.0).StringValue(), "2");
  EXPECT_EQ(Variant(0.1).StringValue(), "0.1");
  EXPECT_EQ(Variant(-0.25).StringValue(), "-0.25");
  EXPECT_EQ(Val(Variant(1.0 / 3).StringValue()), 1.0 / 3);  // reads back as the same value
  EXPECT_EQ(Variant(int64{-7}).StringValue(), "-7");
  EXPECT_EQ(Variant(true).StringValue(), "True");
  EXPECT_EQ(Variant(false).StringValue(), "False");
  EXPECT_EQ(Variant().StringValue(), "");

  // IntegerValue truncates toward zero and clamps: 2^63 as a double is one past int64's maximum,
  // so it yields max. NaN yields 0.
  const int64 max = std::numeric_limits<int64>::max(), min = std::numeric_limits<int64>::min();
  EXPECT_EQ(Variant(2.9).IntegerValue(), 2);
  EXPECT_EQ(Variant(-2.9).IntegerValue(), -2);
  EXPECT_EQ(Variant(1e300).IntegerValue(), max);
  EXPECT_EQ(Variant(-1e300).IntegerValue(), min);
  EXPECT_EQ(Variant(9223372036854775808.0).IntegerValue(), max);
  EXPECT_EQ(Variant(std::nan("")).IntegerValue(), 0);
  EXPECT_EQ(Variant("42abc").IntegerValue(), 42);
  EXPECT_EQ(Variant(" -3.7").IntegerValue(), -3);
  // 9007199254740993 is 2^53 + 1, which no double can hold, so this answer requires reading the
  // text without passing it through a double.
  EXPECT_EQ(Variant("9007199254740993").IntegerValue(), 9007199254740993);
  EXPECT_EQ(Variant("1e30").IntegerValue(), max);
  EXPECT_EQ(Variant("abc").IntegerValue(), 0);
  EXPECT_EQ(Variant(true).IntegerValue(), 1);
  EXPECT_EQ(Variant().IntegerValue(), 0);

  EXPECT_EQ(Variant("2.5").DoubleValue(), 2.5);
  EXPECT_EQ(Variant(3).DoubleValue(), 3.0);

  EXPECT_TRUE(Variant(0.5).BooleanValue());
  EXPECT_FALSE(Variant(0).BooleanValue());
  EXPECT_FALSE(Variant().BooleanValue());
  // BooleanValue takes numbers and Nil but throws for any text, even "true".
  EXPECT_THROW(Variant("true").BooleanValue(), TypeMismatchException);

  auto item = JSONItem::NewObject();
  EXPECT_EQ(Variant(item).ObjectValue(), item);
  EXPECT_EQ(Variant(item).GetType(), Variant::Type::Object);
  EXPECT_TRUE(Variant(std::shared_ptr<JSONItem>()).IsNil());
  EXPECT_THROW(Variant(5).ObjectValue(), TypeMismatchException);
  EXPECT_THROW(Variant("x").ObjectValue(), TypeMismatchException);
  EXPECT_THROW(Variant(item).StringValue(), TypeMismatchException);
}

TEST(Variant, CompareOrdersByKindAndValue) {
  struct Case {
    Variant a, b;
    int result;
    const char* what;
  };
  const int64 max = std::numeric_limits<int64>::max();
  // Nil sorts first. Numbers follow, with booleans as 0 and 1 and whole-number texts compared by
  // value. Other texts follow by bytes, and a text sorts before an object. Int64 max against 2^63
  // must not round the integer to a double, or the two would compare equal.
  const Case cases[] = {
      {1, 2, -1, "ints"},
      {2, 2, 0, "equal ints"},
      {2.5, 2.25, 1, "doubles"},
      {2, 2.0, 0, "int equals double"},
      {2, 2.5, -1, "int before larger double"},
      {-3, -3.5, 1, "negative int after smaller double"},
      {max, 9223372036854775808.0, -1, "int64 max before 2^63 (no rounding)"},
      {int64{9007199254740993}, 9007199254740992.0, 1, "int above 2^53 against double"},
      {"a", "b", -1, "texts"},
      {"B", "a", -1, "texts by bytes"},
      {"abc", "abc", 0, "equal texts"},
      {10, "10", 0, "number equals whole-number text"},
      {"9", 10, -1, "whole-number text below number"},
      {2.5, "3", -1, "double against whole-number text"},
      {1.5, "1.5", -1, "a fraction text is not a whole number: numbers first"},
      {10, "abc", -1, "number before non-numeric text"},
      {"abc", 10, 1, "non-numeric text after number"},
      {"", 0, 1, "empty text after number"},
      {Variant(), 0, -1, "Nil before numbers"},
      {Variant(), "", -1, "Nil before texts"},
      {Variant(), Variant(), 0, "Nil equals Nil"},
      {true, 1, 0, "True is 1"},
      {false, 0.5, -1, "False is 0"},
  };
  // Each case is also checked swapped and through ==, so the order must be antisymmetric and ==
  // must agree with a zero result.
  for (const auto& c : cases) {
    EXPECT_EQ(VariantCompare(c.a, c.b), c.result) << c.what;
    EXPECT_EQ(VariantCompare(c.b, c.a), -c.result) << c.what << " (swapped)";
    EXPECT_EQ(c.a == c.b, c.result == 0) << c.what;
  }

  // Objects compare by identity: two new empty objects differ.
  auto x = JSONItem::NewObject(), y = JSONItem::NewObject();
  EXPECT_EQ(VariantCompare(x, x), 0);
  EXPECT_NE(VariantCompare(x, y), 0);
  EXPECT_EQ(VariantCompare("zzz", x), -1);
}

}  // namespace
