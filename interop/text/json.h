// JSON (RFC 8259) as the exchange formats need it: a writer of strings and
// numbers that read back exactly, and a small strict reader.
//
// Numbers are written as the shortest text that reads back as the same
// value (std::to_chars): a float as the shortest text of the float, so that
// single-precision coordinates travel without noise digits and come back
// bit for bit. JSON has no NaN or infinity; writing one raises.
//
// The reader accepts exactly the JSON grammar: no comments, no trailing
// commas, no single quotes, no leading zeros or "+", no control characters
// inside strings, no lone surrogate escapes, no invalid UTF-8, no duplicate
// member names, nothing after the value but white space. A leading UTF-8
// byte order mark is skipped. Nesting deeper than 256 levels is refused, so
// hostile input cannot exhaust the stack. Every error names its line and
// column.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zop_interop {

// A JSON text that breaks the grammar; the message begins with
// "line L, column C: ".
class EJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- Writing --------------------------------------------------------------

// The string in double quotes: '"', '\\' and the control characters escaped
// (\n, \t, ... or \u00XX); bytes that are not valid UTF-8 become U+FFFD, so
// the output is always valid JSON.
void AppendJsonString(std::string& out, std::string_view utf8);
// The shortest text that reads back as the same double (or float). Raises
// std::invalid_argument for NaN and infinity.
void AppendJsonNumber(std::string& out, double value);
void AppendJsonNumber(std::string& out, float value);
void AppendJsonInteger(std::string& out, int64_t value);

// ---- Reading --------------------------------------------------------------

struct JsonMember;

class JsonValue {
 public:
  enum Kind : uint8_t { Null, Boolean, Number, String, Array, Object };
  // A name and its value. Not a std::pair: a pair needs its value type
  // complete, which JsonValue is not inside its own definition.
  using Member = JsonMember;

  Kind kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;              // String
  std::vector<JsonValue> items;  // Array
  std::vector<Member> members;   // Object, in the order of the text

  // The member named `name` of an object; nullptr when there is none or this
  // is no object.
  const JsonValue* Find(std::string_view name) const;
  bool IsNull() const { return kind == Null; }
};

struct JsonMember {
  JsonMember(std::string name, JsonValue value) : first(std::move(name)), second(std::move(value)) {}
  std::string first;
  JsonValue second;
};

// The name of a kind, for messages: "null", "a number", "an object", ...
const char* JsonKindName(JsonValue::Kind kind);

// Parses a whole JSON text; EJsonError on any departure from the grammar.
JsonValue ParseJson(std::string_view text);
// The same, for a text whose top level is an object with a large array
// member `streamed` (a FeatureCollection's "features"): each element of that
// array is handed to onElement as soon as it is read, instead of being kept,
// and the member reads back as an empty array. Exceptions of onElement pass
// through.
JsonValue ParseJsonStreaming(std::string_view text, std::string_view streamed,
                             const std::function<void(JsonValue&&)>& onElement);

// ---- Base64 (RFC 4648, with padding) ---------------------------------------

std::string EncodeBase64(const uint8_t* data, size_t size);
// False for anything but complete groups of the standard alphabet with
// correct padding (white space is not allowed either).
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out);

}  // namespace Zop_interop
