/*
 * Tests JSONItem, which parses text into a tree of object and array items, reads values and
 * children by name or by index, changes them, and writes the tree back as compact or indented
 * text. Nested items are held by pointer, so a change made through a child reaches every parent
 * that holds it. Misuse raises an exception chosen by its kind: JSONException for the wrong item
 * shape, KeyNotFoundException for an absent name, and OutOfBoundsException for a bad index. Parse
 * refuses scalars, malformed text and nesting deeper than 513 levels, and ToString refuses an item
 * that contains itself.
 */
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/JSONItem.h"

namespace {

TEST(JSONItem, CompactRoundTripKeepsMemberOrderAndKinds) {
  // A parsed item writes compact text, and ToString gives back exactly this input: member order is
  // kept, and 2.0 keeps its decimal point, so it stays a Double while 1 and -3 stay integers.
  const String text =
      R"({"z":1,"a":[1,2.5,"x",true,null,-3],"m":{"k":"v","e":{}},"big":9223372036854775807,"d":2.0})";
  auto item = JSONItem::Parse(text);
  EXPECT_EQ(item->ToString(), text);
  EXPECT_EQ(item->Names(), (std::vector<String>{"z", "a", "m", "big", "d"}));

  auto a = item->Child("a");
  ASSERT_EQ(a->Count(), 6);
  EXPECT_EQ(a->ValueAt(0).GetType(), Variant::Type::Integer);
  EXPECT_EQ(a->ValueAt(1).GetType(), Variant::Type::Double);
  EXPECT_EQ(a->ValueAt(2).GetType(), Variant::Type::String);
  EXPECT_EQ(a->ValueAt(3).GetType(), Variant::Type::Boolean);
  EXPECT_TRUE(a->ValueAt(4).IsNil());
  EXPECT_EQ(a->ValueAt(5).IntegerValue(), -3);
  // This is the largest int64, and it must be read back exactly as an integer rather than through
  // a double.
  EXPECT_EQ(item->Value("big").IntegerValue(), 9223372036854775807);
  EXPECT_EQ(item->Value("d").GetType(), Variant::Type::Double);
  EXPECT_EQ(item->Child("m")->Value("k").StringValue(), "v");
}

TEST(JSONItem, PrettyOutputIndentsByTwoAndEscapesSlashes) {
  auto item = JSONItem::NewObject();
  item->SetValue("url", "http://a/b");
  item->SetValue("list", JSONItem::NewArray());
  auto inner = JSONItem::NewArray();
  inner->Add(1);
  inner->Add("x");
  item->SetValue("inner", inner);
  item->Compact = false;
  // Each level of indented output adds two spaces, and a colon is followed by one space. An empty
  // array stays "[]" on one line, and "/" is written as "\/" in both forms.
  EXPECT_EQ(item->ToString(),
            "{\n"
            "  \"url\": \"http:\\/\\/a\\/b\",\n"
            "  \"list\": [],\n"
            "  \"inner\": [\n"
            "    1,\n"
            "    \"x\"\n"
            "  ]\n"
            "}");
  item->Compact = true;
  EXPECT_EQ(item->ToString(), R"({"url":"http:\/\/a\/b","list":[],"inner":[1,"x"]})");
  // The escaped slashes parse back to plain "/".
  EXPECT_EQ(JSONItem::Parse(item->ToString())->Value("url").StringValue(), "http://a/b");
}

TEST(JSONItem, NestedItemsAreSharedNotCopied) {
  auto parent = JSONItem::NewObject();
  auto child = JSONItem::NewObject();
  auto list = JSONItem::NewArray();
  parent->SetValue("child", child);
  parent->SetValue("list", list);
  child->SetValue("x", 1);
  list->Add(child);

  // Child, ObjectValue and ChildAt all return the very pointer that was stored, so the output
  // shows the child in both places.
  EXPECT_EQ(parent->Child("child"), child);
  EXPECT_EQ(parent->Value("child").ObjectValue(), child);
  EXPECT_EQ(list->ChildAt(0), child);
  EXPECT_EQ(parent->ToString(), R"({"child":{"x":1},"list":[{"x":1}]})");

  // Changes through an item read back from a parsed tree reach the tree.
  auto parsed = JSONItem::Parse(R"({"a":{"b":[]}})");
  parsed->Child("a")->Child("b")->Add("y");
  EXPECT_EQ(parsed->ToString(), R"({"a":{"b":["y"]}})");
}

TEST(JSONItem, SetValueReplacesInPlaceAndRemoveDrops) {
  auto item = JSONItem::Parse(R"({"a":1,"b":2,"c":3})");
  item->SetValue("a", "one");
  item->SetValue("d", false);
  item->Remove("b");
  EXPECT_EQ(item->ToString(), R"({"a":"one","c":3,"d":false})");
  EXPECT_TRUE(item->HasName("c"));
  EXPECT_FALSE(item->HasName("b"));
  EXPECT_EQ(item->Count(), 3);
  // Removing a name that is already gone raises instead of doing nothing.
  EXPECT_THROW(item->Remove("b"), KeyNotFoundException);
}

TEST(JSONItem, DuplicateNamesLastOneWins) {
  // The repeated "a" replaces the earlier value without adding a member, so Count stays 2.
  auto item = JSONItem::Parse(R"({"a":1,"b":0,"a":2})");
  EXPECT_EQ(item->Count(), 2);
  EXPECT_EQ(item->Value("a").IntegerValue(), 2);
}

TEST(JSONItem, MisuseRaisesByKind) {
  auto object = JSONItem::Parse(R"({"n":5,"s":"x"})");
  auto array = JSONItem::Parse(R"([1,{"k":1}])");
  EXPECT_THROW(object->Value("missing"), KeyNotFoundException);
  EXPECT_THROW(object->Child("missing"), KeyNotFoundException);
  // Child on a member that holds a number raises JSONException, while KeyNotFoundException is kept
  // for absent names.
  EXPECT_THROW(object->Child("n"), JSONException);
  EXPECT_THROW(object->ValueAt(0), JSONException);
  EXPECT_THROW(object->ChildAt(0), JSONException);
  EXPECT_THROW(object->Add(1), JSONException);
  EXPECT_THROW(array->Value("k"), JSONException);
  EXPECT_THROW(array->HasName("k"), JSONException);
  EXPECT_THROW(array->SetValue("k", 1), JSONException);
  EXPECT_THROW(array->Names(), JSONException);
  // An index outside 0 to Count-1 raises OutOfBoundsException, but element 0 exists and is a
  // number, so ChildAt(0) raises JSONException instead.
  EXPECT_THROW(array->ValueAt(2), OutOfBoundsException);
  EXPECT_THROW(array->ValueAt(-1), OutOfBoundsException);
  EXPECT_THROW(array->ChildAt(0), JSONException);
  EXPECT_EQ(array->ChildAt(1)->Value("k").IntegerValue(), 1);
}

TEST(JSONItem, ParseRefusesInvalidTextAndScalars) {
  // Parse takes only one whole object or array. Scalars at the top level, trailing text, single
  // quotes, a trailing comma and a string holding an invalid byte are all refused.
  const char* bad[] = {"", "{", "{\"a\":}", "[1,]", "{'a':1}", "42", "\"text\"", "null", "true",
                       "{} x", "{\"a\":\"\xFF\"}"};
  for (const char* text : bad) EXPECT_THROW(JSONItem::Parse(text), JSONException) << text;
  // Whitespace around the array is allowed.
  EXPECT_EQ(JSONItem::Parse(" [] ")->Count(), 0);
}

// Nesting past any real document is refused while parsing, before it is built (and before the
// recursive building could run off the stack): 513 levels are taken, 514 are not.
TEST(JSONItem, DeepNestingIsRefusedNotACrash) {
  const auto arrays = [](int levels) { return String(levels, '[') + String(levels, ']'); };
  const auto objects = [](int levels) {
    String text;
    for (int i = 1; i < levels; ++i) text += "{\"k\":";
    // For example, objects(3) builds two {"k": wrappers, then {}, then two closing braces, giving
    // {"k":{"k":{}}}. That is three levels, with one member at the top, like arrays(3).
    return text + "{}" + String(levels - 1, '}');
  };
  const struct {
    const char* name;
    String text;
    bool taken;
  } cases[] = {
      {"Arrays513", arrays(513), true},      {"Arrays514", arrays(514), false},
      {"Objects513", objects(513), true},    {"Objects514", objects(514), false},
      {"Arrays200000", arrays(200000), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.taken) {
      EXPECT_EQ(JSONItem::Parse(c.text)->Count(), 1);
    } else {
      EXPECT_THROW(JSONItem::Parse(c.text), JSONException);
    }
  }
}

TEST(JSONItem, AnItemInsideItselfIsReportedOnOutput) {
  auto item = JSONItem::NewObject();
  item->SetValue("me", item);
  // Writing an item stored inside itself raises JSONException rather than recursing without end.
  EXPECT_THROW(item->ToString(), JSONException);
  item->Remove("me");  // break the cycle so the item is freed
}

TEST(JSONItem, AwkwardTextsSurviveOutputAndParse) {
  const String texts[] = {"say \"hi\"", "back\\slash", "line\nbreak", "cr\r\nlf", "tab\there",
                          "Grüße € 😀", "a/b//c", "</script>", String("nul\0byte", 8), "\x01\x1F"};
  // Every text, and the non-ASCII key containing a slash, must come back unchanged after both
  // compact and indented output.
  for (bool compact : {true, false}) {
    auto item = JSONItem::NewObject();
    auto list = JSONItem::NewArray();
    for (const auto& t : texts) list->Add(t);
    item->SetValue("texts", list);
    item->SetValue("Grüße/key", "v");
    item->Compact = compact;
    auto back = JSONItem::Parse(item->ToString());
    auto backList = back->Child("texts");
    ASSERT_EQ(backList->Count(), static_cast<int64>(std::size(texts)));
    for (size_t i = 0; i < std::size(texts); ++i)
      EXPECT_EQ(backList->ValueAt(static_cast<int64>(i)).StringValue(), texts[i]);
    EXPECT_EQ(back->Value("Grüße/key").StringValue(), "v");
  }
}

TEST(JSONItem, InvalidUTF8IsReplacedOnOutput) {
  auto item = JSONItem::NewObject();
  item->SetValue("bad", "a\xFF" "b");
  // The invalid byte is written as U+FFFD, which is EF BF BD in UTF-8, and the bytes on either
  // side of it are kept.
  EXPECT_EQ(item->ToString(), "{\"bad\":\"a\xEF\xBF\xBD" "b\"}");
}

}  // namespace
