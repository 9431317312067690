// Recursive descent over RFC 8259 JSON; depth is bounded, so the recursion is too.
#include "signalk/json.h"

namespace pelorix::signalk::json {

// names and items are parallel vectors. The scan is linear and returns the first match, so a
// duplicate name later in the object is never seen.
const Value* Value::member(std::string_view name) const {
  if (type != Type::object) return nullptr;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return &items[i];
  }
  return nullptr;
}

std::optional<std::string_view> Value::string_member(std::string_view name) const {
  const Value* v = member(name);
  if (v == nullptr || !v->is(Type::string)) return std::nullopt;
  return std::string_view(v->text);
}

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only scalar values up to 0x10FFFF arrive here: escape combines surrogate pairs and rejects lone
// low halves.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A cursor at_ walks text_, and each method advances it past what it accepts. A false return
// abandons the whole parse, so a partly filled Value is never handed out.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The value must end the text, apart from white space: "1 2" is refused.
  std::optional<Value> document() {
    Value v;
    if (!value(v, 0)) return std::nullopt;
    skip_space();
    if (at_ != text_.size()) return std::nullopt;
    return v;
  }

 private:
  bool value(Value& out, int depth) {
    // The root is depth 0 and each array element or member value is one deeper, so values nested
    // more than max_depth levels fail.
    if (depth > max_depth) return false;
    skip_space();
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        return object(out, depth);
      case '[':
        return array(out, depth);
      case '"':
        out.type = Value::Type::string;
        return string(out.text);
      case 't':
        out.type = Value::Type::boolean;
        out.boolean = true;
        return literal("true");
      case 'f':
        out.type = Value::Type::boolean;
        return literal("false");
      case 'n':
        out.type = Value::Type::null;
        return literal("null");
      // Anything else is tried as a number, and number rejects whatever is not one.
      default:
        out.type = Value::Type::number;
        return number(out.text);
    }
  }

  bool object(Value& out, int depth) {
    out.type = Value::Type::object;
    ++at_;  // {
    skip_space();
    if (take('}')) return true;
    do {
      skip_space();
      std::string name;
      if (at_ >= text_.size() || text_[at_] != '"' || !string(name)) return false;
      skip_space();
      if (!take(':')) return false;
      // The name is pushed before its value, so names and items keep one length even on failure.
      out.names.push_back(std::move(name));
      out.items.emplace_back();
      if (!value(out.items.back(), depth + 1)) return false;
      skip_space();
    } while (take(','));
    return take('}');
  }

  bool array(Value& out, int depth) {
    out.type = Value::Type::array;
    ++at_;  // [
    skip_space();
    if (take(']')) return true;
    do {
      out.items.emplace_back();
      if (!value(out.items.back(), depth + 1)) return false;
      skip_space();
    } while (take(','));
    return take(']');
  }

  bool string(std::string& out) {
    ++at_;  // "
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // Raw control characters must be escaped in JSON.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
      } else if (!escape(out)) {
        return false;
      }
    }
    return false;
  }

  bool escape(std::string& out) {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    // plain and meant are parallel: the escape letter's index in plain picks its character in
    // meant.
    constexpr std::string_view plain = "\"\\/bfnrt";
    constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
    if (const auto i = plain.find(c); i != std::string_view::npos) {
      out += meant[i];
      return true;
    }
    if (c != 'u') return false;
    std::uint32_t code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xD800 && code < 0xDC00) {  // a high surrogate needs its low half
      std::uint32_t low = 0;
      if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code < 0xE000) {
      return false;
    }
    append_utf8(out, code);
    return true;
  }

  bool hex4(std::uint32_t& code) {
    // This check keeps the loop from reading past the end. The code accumulates onto what is
    // passed in, so callers start it at 0.
    if (text_.size() - at_ < 4) return false;
    for (int i = 0; i < 4; ++i) {
      const int h = hex_value(text_[at_++]);
      if (h < 0) return false;
      code = code * 16 + static_cast<std::uint32_t>(h);
    }
    return true;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  bool number(std::string& out) {
    const std::size_t start = at_;
    take('-');
    // After a leading 0 no digit may follow. In "01" the 1 is left over, and the parse then fails.
    if (take('0')) {
    } else if (!digits()) {
      return false;
    }
    // A point or exponent mark must be followed by at least one digit, so "1." and "1e" fail.
    if (take('.') && !digits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    // The number's text is kept verbatim, for example "-1.50e+2".
    out.assign(text_.substr(start, at_ - start));
    return true;
  }

  bool digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
    return at_ > start;
  }

  bool literal(std::string_view word) {
    // substr stops at the end of text_, so a truncated word such as "tru" compares unequal.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  void skip_space() {
    // Only the four white space characters JSON allows are skipped.
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<Value> parse(std::string_view text) {
  return Parser(text).document();
}

}  // namespace pelorix::signalk::json
