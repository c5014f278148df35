// The strict JSON reader: recursive descent over the RFC 8259 grammar.
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_set>

#include "interop/text/json.h"
#include "interop/text/utf8.h"

namespace Zop_interop {
namespace {

// Value refuses anything deeper. Each level costs one call of Value plus one of ObjectInto or
// ArrayInto, so this limit bounds stack use.
constexpr int kMaxDepth = 256;

// Recursive descent over a view of the text. pos_ moves only forward, except that it is set back
// just before an error to point at the offending place. With a sink, the top-level member named
// streamed_ is passed on element by element.
class Reader {
 public:
  using Sink = std::function<void(JsonValue&&)>;
  Reader(std::string_view text, std::string_view streamed = {}, const Sink* sink = nullptr)
      : s_(text), streamed_(streamed), sink_(sink) {
    // The byte order mark is skipped by starting past it; the view itself keeps it.
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  JsonValue Document() {
    SkipSpace();
    JsonValue v = Value(0);
    SkipSpace();
    // Only white space may follow the one top-level value, so "1 2" fails at the 2.
    if (pos_ < s_.size()) Fail("unexpected text after the JSON value");
    return v;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
      if (s_[i] == '\n') ++line, lineStart = i + 1;
    throw EJsonError("line " + std::to_string(line) + ", column " + std::to_string(pos_ - lineStart + 1) + ": " +
                     what);
  }

  bool AtEnd() const { return pos_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }

  void SkipSpace() {
    while (!AtEnd() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }

  void Expect(char c, const char* what) {
    if (Peek() != c) Fail(AtEnd() ? std::string("the text ends where ") + what + " was expected"
                                  : std::string("expected ") + what);
    ++pos_;
  }

  void Literal(std::string_view word) {
    // This is reached after the first letter has matched; a word cut short at the end of the text,
    // such as "tru", fails because substr returns fewer bytes.
    if (s_.substr(pos_, word.size()) != word) Fail("expected a JSON value");
    pos_ += word.size();
  }

  JsonValue Value(int depth) {
    // depth counts the enclosing arrays and objects, so the top-level value is at 0 and a value
    // inside 256 of them is refused.
    if (depth >= kMaxDepth) Fail("arrays and objects nested deeper than 256 levels");
    JsonValue v;
    switch (Peek()) {
      case '{': ObjectInto(v, depth); break;
      case '[': ArrayInto(v, depth); break;
      case '"': v.kind = JsonValue::String; v.text = StringBody(); break;
      case 't': Literal("true"); v.kind = JsonValue::Boolean; v.boolean = true; break;
      case 'f': Literal("false"); v.kind = JsonValue::Boolean; break;
      case 'n': Literal("null"); break;
      default:
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) {
          v.kind = JsonValue::Number;
          v.number = NumberBody();
        } else {
          Fail(AtEnd() ? "the text ends where a JSON value was expected" : "expected a JSON value");
        }
    }
    return v;
  }

  void ObjectInto(JsonValue& v, int depth) {
    v.kind = JsonValue::Object;
    ++pos_;
    SkipSpace();
    if (Peek() == '}') {
      ++pos_;
      return;
    }
    // The names seen, hashed: comparing each with all before it would take
    // time growing with the square of the members.
    std::unordered_set<std::string> names;
    for (;;) {
      if (Peek() != '"') Fail(AtEnd() ? "the text ends inside an object" : "expected a member name in double quotes");
      const size_t nameAt = pos_;
      std::string name = StringBody();
      // insert returns false for a repeated name; pos_ goes back to that name's opening quote, so
      // the message points at the second occurrence.
      if (!names.insert(name).second) {
        pos_ = nameAt;
        Fail("member \"" + name + "\" appears twice in one object");
      }
      SkipSpace();
      Expect(':', "':' after a member name");
      SkipSpace();
      JsonValue member;
      // Only the top-level object's member of that name is streamed, and only when its value is an
      // array; it is stored as an empty array. A value of another kind is read and kept normally.
      if (depth == 0 && sink_ && name == streamed_ && Peek() == '[') {
        member.kind = JsonValue::Array;
        StreamArray(depth);
      } else {
        member = Value(depth + 1);
      }
      v.members.emplace_back(std::move(name), std::move(member));
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        SkipSpace();
        continue;
      }
      Expect('}', "',' or '}' in an object");
      return;
    }
  }

  void ArrayInto(JsonValue& v, int depth) {
    v.kind = JsonValue::Array;
    ++pos_;
    SkipSpace();
    if (Peek() == ']') {
      ++pos_;
      return;
    }
    for (;;) {
      v.items.push_back(Value(depth + 1));
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        SkipSpace();
        continue;
      }
      Expect(']', "',' or ']' in an array");
      return;
    }
  }

  // An array whose elements go to the sink one by one.
  void StreamArray(int depth) {
    // Elements are read at depth + 2, the depth ArrayInto would give them under Value(depth + 1),
    // so the nesting limit treats them alike. Each element is moved to the sink and not kept.
    ++pos_;
    SkipSpace();
    if (Peek() == ']') {
      ++pos_;
      return;
    }
    for (;;) {
      (*sink_)(Value(depth + 2));
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        SkipSpace();
        continue;
      }
      Expect(']', "',' or ']' in an array");
      return;
    }
  }

  // Reads exactly four hexadecimal digits of either case, most significant first; "00e9" gives
  // 0xE9.
  uint32_t Hex4() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k, ++pos_) {
      const char c = Peek();
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) Fail("expected four hexadecimal digits after \\u");
      v = v << 4 | static_cast<uint32_t>(d);
    }
    return v;
  }

  std::string StringBody() {
    ++pos_;  // the opening quote
    std::string out;
    for (;;) {
      if (AtEnd()) Fail("the text ends inside a string");
      const auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      // The grammar allows bytes below 0x20 only as escapes, so a literal tab or newline inside
      // quotes is refused.
      if (c < 0x20) Fail("control character in a string (write it as an escape)");
      if (c >= 0x80) {
        // A multibyte character is copied only after its whole sequence checks out; 0 means
        // invalid, or cut off at the end of the text.
        const size_t n = Utf8SequenceLength(s_, pos_);
        if (n == 0) Fail("invalid UTF-8 in a string");
        out.append(s_.substr(pos_, n));
        pos_ += n;
        continue;
      }
      ++pos_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      const char e = Peek();
      ++pos_;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp = Hex4();
          if (cp >= 0xDC00 && cp <= 0xDFFF) Fail("\\u escape of a low surrogate without its high surrogate");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (s_.substr(pos_, 2) != "\\u") Fail("\\u escape of a high surrogate without its low surrogate");
            pos_ += 2;
            const uint32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("\\u escape of a high surrogate without its low surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          // Steps back so that the error points at the escape letter rather than past it.
          --pos_;
          Fail("unknown escape in a string");
      }
    }
  }

  // The scan enforces the JSON form (optional minus, then 0 or digits not led by 0, then an
  // optional fraction and exponent, each needing digits); from_chars then converts exactly the
  // scanned span.
  double NumberBody() {
    const size_t start = pos_;
    const auto digits = [&] {
      const size_t from = pos_;
      while (Peek() >= '0' && Peek() <= '9') ++pos_;
      return pos_ - from;
    };
    if (Peek() == '-') ++pos_;
    if (Peek() == '0') {
      ++pos_;
      // 0 may stand only alone before a fraction or exponent: "012" fails and "0.12" passes.
      if (Peek() >= '0' && Peek() <= '9') Fail("a number must not start with 0");
    } else if (digits() == 0) {
      Fail("expected a digit");
    }
    if (Peek() == '.') {
      ++pos_;
      if (digits() == 0) Fail("expected a digit after the decimal point");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++pos_;
      if (Peek() == '+' || Peek() == '-') ++pos_;
      if (digits() == 0) Fail("expected a digit in the exponent");
    }
    double v = 0;
    const auto r = std::from_chars(s_.data() + start, s_.data() + pos_, v);
    // Beyond the range of a double either way (1e999, 1e-999): refused rather
    // than read as infinity or silently as zero.
    if (r.ec != std::errc() || !std::isfinite(v)) {
      // pos_ goes back to the start of the number so that the message points at it.
      pos_ = start;
      Fail("number out of the range of a double");
    }
    return v;
  }

  // s_ views the caller's text, which must outlive the Reader. streamed_ and sink_ are consulted
  // only in ObjectInto at depth 0.
  std::string_view s_;
  std::string_view streamed_;
  const Sink* sink_;
  size_t pos_ = 0;
};

}  // namespace

// A linear search in text order. Objects from the reader hold no duplicate names, so for them the
// first match is the only one.
const JsonValue* JsonValue::Find(std::string_view name) const {
  if (kind != Object) return nullptr;
  for (const auto& m : members)
    if (m.first == name) return &m.second;
  return nullptr;
}

const char* JsonKindName(JsonValue::Kind kind) {
  switch (kind) {
    case JsonValue::Null: return "null";
    case JsonValue::Boolean: return "a Boolean";
    case JsonValue::Number: return "a number";
    case JsonValue::String: return "a string";
    case JsonValue::Array: return "an array";
    case JsonValue::Object: return "an object";
  }
  return "a value";
}

JsonValue ParseJson(std::string_view text) { return Reader(text).Document(); }

JsonValue ParseJsonStreaming(std::string_view text, std::string_view streamed,
                             const std::function<void(JsonValue&&)>& onElement) {
  return Reader(text, streamed, &onElement).Document();
}

}  // namespace Zop_interop
