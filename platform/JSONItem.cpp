/*
 * Converts between JSON text and JSONItem trees, and gives those trees their accessors. Parse
 * reads the text with nlohmann's ordered_json, which keeps members in document order, and refuses
 * nesting past kMaxDepth. FromJson and ToVariant then build items recursively, with each nested
 * object or array held as a JSONItem inside a Variant. ToString goes the other way through ToJson
 * and FromVariant. An item is either an array (elements_) or an object (members_, a vector of name
 * and value pairs searched linearly), and the accessors throw JSONException when used on the other
 * kind.
 */
#include "JSONItem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "Dictionary.h"
#include "Exceptions.h"
#include "Text.h"

using ordered_json = nlohmann::ordered_json;

namespace {
// Deeper nesting than any real document has; keeps the recursive conversion off the stack's end.
constexpr int kMaxDepth = 512;
}  // namespace

struct JSONConvert {
  // The top item comes in at depth 0 and each nested container at one more, so items down to depth
  // 512 are built and one at 513 throws.
  static std::shared_ptr<JSONItem> FromJson(const ordered_json& j, int depth) {
    if (depth > kMaxDepth) throw JSONException("JSON nested too deeply");
    // Anything not an array becomes an object, so callers pass only objects or arrays: Parse
    // checks the top value and ToVariant the nested ones.
    auto item = j.is_array() ? JSONItem::NewArray() : JSONItem::NewObject();
    if (j.is_array()) {
      item->elements_.reserve(j.size());
      for (const auto& e : j) item->elements_.push_back(ToVariant(e, depth));
    } else {
      // The parser already dropped duplicate names (the last one wins), so members are unique.
      item->members_.reserve(j.size());
      for (const auto& [name, value] : j.items()) item->members_.emplace_back(name, ToVariant(value, depth));
    }
    return item;
  }

  static Variant ToVariant(const ordered_json& j, int depth) {
    switch (j.type()) {
      case ordered_json::value_t::null: return Variant();
      case ordered_json::value_t::boolean: return Variant(j.get<bool>());
      case ordered_json::value_t::number_integer: return Variant(j.get<int64>());
      // nlohmann stores a non-negative integer literal as unsigned; up to 9223372036854775807 it
      // becomes an Integer, and a larger one such as 18446744073709551615 becomes a Double and
      // loses precision.
      case ordered_json::value_t::number_unsigned: {
        auto u = j.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<int64>::max()))
          return Variant(static_cast<int64>(u));
        return Variant(static_cast<double>(u));
      }
      case ordered_json::value_t::number_float: return Variant(j.get<double>());
      case ordered_json::value_t::string: return Variant(j.get<String>());
      case ordered_json::value_t::object:
      case ordered_json::value_t::array: return Variant(FromJson(j, depth + 1));
      // Any other kind, such as binary, throws rather than being dropped.
      default: throw JSONException("Unsupported JSON value");
    }
  }

  // `path` holds the items being converted, so an item that contains itself is reported
  // instead of recursing forever.
  static ordered_json ToJson(const JSONItem& item, std::vector<const JSONItem*>& path) {
    if (std::find(path.begin(), path.end(), &item) != path.end())
      throw JSONException("A JSON item contains itself");
    // Pushed before the children and popped after them, so path holds only the current chain: one
    // item shared by two siblings is written twice, not refused.
    path.push_back(&item);
    ordered_json j;
    if (item.isArray_) {
      j = ordered_json::array();
      for (const auto& e : item.elements_) j.push_back(FromVariant(e, path));
    } else {
      j = ordered_json::object();
      // Assigning by name on an ordered_json appends in insertion order, so members are written in
      // the item's order.
      for (const auto& [name, value] : item.members_) j[name] = FromVariant(value, path);
    }
    path.pop_back();
    return j;
  }

  static ordered_json FromVariant(const Variant& v, std::vector<const JSONItem*>& path) {
    switch (v.GetType()) {
      case Variant::Type::Nil: return nullptr;
      case Variant::Type::Boolean: return v.BooleanValue();
      case Variant::Type::Integer: return v.IntegerValue();
      case Variant::Type::Double: return v.DoubleValue();
      case Variant::Type::String: return v.StringValue();
      case Variant::Type::Object: return ToJson(*v.ObjectValue(), path);
    }
    return nullptr;
  }
};

namespace {

void RequireObject(const JSONItem& item) {
  if (item.IsArray()) throw JSONException("A JSON array has no named members");
}

void RequireArray(const JSONItem& item) {
  if (!item.IsArray()) throw JSONException("A JSON object has no indexed elements");
}

}  // namespace

std::shared_ptr<JSONItem> JSONItem::NewObject() { return std::make_shared<JSONItem>(); }

std::shared_ptr<JSONItem> JSONItem::NewArray() {
  auto item = std::make_shared<JSONItem>();
  item->isArray_ = true;
  return item;
}

std::shared_ptr<JSONItem> JSONItem::Parse(const String& text) {
  ordered_json j;
  try {
    // Refuse absurd nesting while parsing, before anything is built from it.
    ordered_json::parser_callback_t limitDepth = [](int depth, ordered_json::parse_event_t event,
                                                    ordered_json&) {
      if (depth > kMaxDepth) throw JSONException("JSON nested too deeply");
      return true;
    };
    // Library errors such as malformed text are caught and rethrown as JSONException carrying the
    // library's message.
    j = ordered_json::parse(text, limitDepth);
  } catch (const nlohmann::json::exception& e) {
    throw JSONException(e.what());
  }
  // A bare scalar such as 42 is valid JSON but is refused here, since every JSONItem is an object
  // or an array.
  if (!j.is_object() && !j.is_array()) throw JSONException("JSON text must be an object or an array");
  return JSONConvert::FromJson(j, 0);
}

bool JSONItem::HasName(const String& name) const {
  RequireObject(*this);
  for (const auto& m : members_)
    if (m.first == name) return true;
  return false;
}

Variant JSONItem::Value(const String& name) const {
  RequireObject(*this);
  for (const auto& m : members_)
    if (m.first == name) return m.second;
  // A missing name is an exception, whereas a member that holds JSON null returns a Nil Variant.
  throw KeyNotFoundException("No member named \"" + name + "\"");
}

// An existing name is overwritten where it stands; a new one is appended, so names stay unique and
// output order is the order of first setting.
void JSONItem::SetValue(const String& name, const Variant& value) {
  RequireObject(*this);
  for (auto& m : members_) {
    if (m.first == name) {
      m.second = value;
      return;
    }
  }
  members_.emplace_back(name, value);
}

// Throws KeyNotFoundException for an absent name (through Value), and JSONException when the
// member is a scalar or null.
std::shared_ptr<JSONItem> JSONItem::Child(const String& name) const {
  Variant v = Value(name);
  if (v.GetType() != Variant::Type::Object)
    throw JSONException("The member \"" + name + "\" is not an object or array");
  return v.ObjectValue();
}

std::vector<String> JSONItem::Names() const {
  RequireObject(*this);
  std::vector<String> names;
  names.reserve(members_.size());
  for (const auto& m : members_) names.push_back(m.first);
  return names;
}

// Unlike SetValue, an absent name throws here; the remaining members keep their order.
void JSONItem::Remove(const String& name) {
  RequireObject(*this);
  auto it = std::find_if(members_.begin(), members_.end(), [&](const auto& m) { return m.first == name; });
  if (it == members_.end()) throw KeyNotFoundException("No member named \"" + name + "\"");
  members_.erase(it);
}

// A negative index does not count from the end: -1 throws OutOfBoundsException, like any index at
// or past Count().
Variant JSONItem::ValueAt(int64 index) const {
  RequireArray(*this);
  if (index < 0 || index >= static_cast<int64>(elements_.size()))
    throw OutOfBoundsException("Index " + Text::Str(index) + " is out of bounds");
  return elements_[static_cast<size_t>(index)];
}

std::shared_ptr<JSONItem> JSONItem::ChildAt(int64 index) const {
  Variant v = ValueAt(index);
  if (v.GetType() != Variant::Type::Object)
    throw JSONException("The element " + Text::Str(index) + " is not an object or array");
  return v.ObjectValue();
}

void JSONItem::Add(const Variant& value) {
  RequireArray(*this);
  elements_.push_back(value);
}

// Works on both kinds without throwing: it counts elements for an array and members for an object.
int64 JSONItem::Count() const {
  return static_cast<int64>(isArray_ ? elements_.size() : members_.size());
}

String JSONItem::ToString() const {
  std::vector<const JSONItem*> path;
  // Throws JSONException when an item contains itself, before any text is produced.
  ordered_json j = JSONConvert::ToJson(*this, path);
  // Invalid UTF-8 in a text becomes U+FFFD rather than failing the whole document.
  String text = Compact ? j.dump(-1, ' ', false, ordered_json::error_handler_t::replace)
                        : j.dump(2, ' ', false, ordered_json::error_handler_t::replace);
  // A slash can only stand inside a string in JSON text, so this escapes exactly those.
  return Text::ReplaceAll(text, "/", "\\/");
}

// Members follow the order Dictionary::Keys returns; each goes through SetValue, so a repeated key
// would overwrite rather than duplicate.
std::shared_ptr<JSONItem> JSONItem::FromDictionary(const Dictionary& d) {
  auto item = NewObject();
  for (const auto& key : d.Keys()) item->SetValue(key, d.Value(key));
  return item;
}
