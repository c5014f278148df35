// libFuzzer target: arbitrary bytes as a JSON text. The reader either
// refuses them with EJsonError or returns a value; a value written out
// again with the writer's strings and numbers reads back equal.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "interop/text/json.h"

using namespace Zop_interop;

namespace {

// Writes the value back as compact text with the library's own number and string writers, so the
// round trip tests those writers as well as the reader; commas go only between elements and
// members keep their stored order.
void Write(const JsonValue& v, std::string& out) {
  switch (v.kind) {
    case JsonValue::Null: out += "null"; break;
    case JsonValue::Boolean: out += v.boolean ? "true" : "false"; break;
    case JsonValue::Number: AppendJsonNumber(out, v.number); break;
    case JsonValue::String: AppendJsonString(out, v.text); break;
    case JsonValue::Array:
      out += '[';
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i > 0) out += ',';
        Write(v.items[i], out);
      }
      out += ']';
      break;
    case JsonValue::Object:
      out += '{';
      for (size_t i = 0; i < v.members.size(); ++i) {
        if (i > 0) out += ',';
        AppendJsonString(out, v.members[i].first);
        out += ':';
        Write(v.members[i].second, out);
      }
      out += '}';
      break;
  }
}

// Kind, boolean and text are compared for every kind, so the reader must leave the unused fields
// of a value at equal defaults; numbers are compared only for Number values, and member order
// counts.
bool Same(const JsonValue& a, const JsonValue& b) {
  if (a.kind != b.kind || a.boolean != b.boolean || a.text != b.text || a.items.size() != b.items.size() ||
      a.members.size() != b.members.size())
    return false;
  if (a.kind == JsonValue::Number && a.number != b.number) return false;
  for (size_t i = 0; i < a.items.size(); ++i)
    if (!Same(a.items[i], b.items[i])) return false;
  for (size_t i = 0; i < a.members.size(); ++i)
    if (a.members[i].first != b.members[i].first || !Same(a.members[i].second, b.members[i].second)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JsonValue value;
  try {
    // The view covers exactly the given bytes, so embedded zeros are read and no terminator is
    // needed.
    value = ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const EJsonError&) {
    return 0;
  }
  std::string text;
  Write(value, text);
  // This parse is outside the try, so text the writer produced that the reader refuses ends the
  // run like a mismatch.
  if (!Same(ParseJson(text), value)) std::abort();
  return 0;
}
