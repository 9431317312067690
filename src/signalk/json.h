// A small, strict JSON reader for Signal K messages: plain C++, bounded nesting, no exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorix::signalk::json {

// One JSON value. Numbers keep their text, so that a reading keeps the digits the server sent.
struct Value {
  enum class Type : std::uint8_t { null, boolean, number, string, array, object };

  Type type = Type::null;
  bool boolean = false;
  std::string text;                // a string, unescaped (UTF-8), or a number's text
  std::vector<Value> items;        // an array's elements, or an object's member values
  std::vector<std::string> names;  // an object's member names, one per item

  bool is(Type t) const { return type == t; }
  // An object's member `name` (the first of that name), or nullptr.
  const Value* member(std::string_view name) const;
  // A string member's text, or nothing.
  std::optional<std::string_view> string_member(std::string_view name) const;
};

// Nesting deeper than this is refused: a Signal K delta is four levels deep.
inline constexpr int max_depth = 32;

// Parses one JSON text (surrounding white space allowed). Anything that is not valid JSON,
// nested deeper than max_depth or followed by more than white space gives nothing.
std::optional<Value> parse(std::string_view text);

}  // namespace pelorix::signalk::json
