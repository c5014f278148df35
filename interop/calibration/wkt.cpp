// The WKT scanner: recursive descent, one call level per bracket.
#include "interop/calibration/wkt.h"

#include "platform/io/ascii.h"

namespace Zop_interop {

namespace {

// The character classes are ASCII only, so outside quotes any other byte starts no token.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool StartsNumber(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.'; }
// 'e' and 'E' continue a number, so 1e-5 is one token; the number's form is not checked, and
// "1.2.3" is kept as written.
bool IsNumberChar(char c) { return StartsNumber(c) || c == 'e' || c == 'E'; }

class TWktScanner {
 public:
  explicit TWktScanner(std::string_view text) : s_(text) {}

  std::optional<TWktValue> Definition(std::string& error) {
    SkipSpace();
    TWktValue root;
    bool read = Value(root, 0);
    SkipSpace();
    // White space may surround the one value; anything else after it fails.
    if (read && pos_ < s_.size()) read = Fail("text after the definition");
    // A lone word, number or text is no definition.
    if (read && root.Kind != TWktValue::Node) read = Fail("no KEYWORD[...] definition");
    if (!read) {
      // pos_ is where scanning stopped, shown counting from one.
      error = error_ + " at character " + std::to_string(pos_ + 1);
      return std::nullopt;
    }
    return root;
  }

 private:
  bool Fail(const char* what) {
    error_ = what;
    return false;
  }
  void SkipSpace() {
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
  }
  char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

  bool Value(TWktValue& v, int depth) {
    const char c = Peek();
    if (c == '"') return Quoted(v);
    if (StartsNumber(c)) {
      v.Kind = TWktValue::Number;
      const size_t start = pos_;
      while (pos_ < s_.size() && IsNumberChar(s_[pos_])) ++pos_;
      v.Value = s_.substr(start, pos_ - start);
      return true;
    }
    if (!IsLetter(c))
      return Fail(pos_ < s_.size() ? "expected a keyword, a number or a quoted text" : "the text ends early");
    const size_t start = pos_;
    while (pos_ < s_.size() && (IsLetter(s_[pos_]) || IsDigit(s_[pos_]))) ++pos_;
    v.Value = s_.substr(start, pos_ - start);
    SkipSpace();
    const char open = Peek();
    // A word with no bracket after it is a Word, like NORTH in AXIS["x",NORTH].
    if (open != '[' && open != '(') {
      v.Kind = TWktValue::Word;
      return true;
    }
    // The root is depth 0 and each bracket adds one, so recursion stops at kMaxWktDepth nested
    // brackets.
    if (depth >= kMaxWktDepth) return Fail("brackets nested too deeply");
    v.Kind = TWktValue::Node;
    ++pos_;
    for (;;) {
      SkipSpace();
      // A value is needed before each comma and before the close, so "X[]" and "X[1,]" fail.
      v.Args.emplace_back();
      if (!Value(v.Args.back(), depth + 1)) return false;
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      // The closing bracket must match the opening one: "X[1)" fails.
      if (Peek() != (open == '[' ? ']' : ')'))
        return Fail(pos_ < s_.size() ? "expected ',' or the closing bracket" : "the text ends early");
      ++pos_;
      return true;
    }
  }

  bool Quoted(TWktValue& v) {
    v.Kind = TWktValue::Text;
    for (++pos_; pos_ < s_.size(); ++pos_) {
      if (s_[pos_] != '"') {
        // A doubled quote stands for one quote: "a""b" reads as a"b.
        v.Value += s_[pos_];
      } else if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
        v.Value += '"';
        ++pos_;
      } else {
        ++pos_;
        return true;
      }
    }
    return Fail("a quoted text has no closing quote");
  }

  std::string_view s_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

bool TWktValue::Is(std::string_view keyword) const {
  return Kind == Node && Zop_platform::SameTextAscii(Value, keyword);
}

std::optional<TWktValue> ParseWkt(std::string_view text, std::string& error) {
  return TWktScanner(text).Definition(error);
}

}  // namespace Zop_interop
