// Well-known text of coordinate reference systems (WKT 1 as GDAL writes
// it, WKT 2 as QGIS and PROJ write it) read into its tree of
// KEYWORD[value, ...] nodes. A hand-made scanner rather than regular
// expressions: it takes time in proportion to the text, and its stack
// depth is bounded by kMaxWktDepth however long the text or its quoted
// names are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zop_interop {

inline constexpr int kMaxWktDepth = 64;

struct TWktValue {
  enum TKind { Text, Number, Word, Node };
  TKind Kind = Word;
  // Text: the quoted text without its quotes (a doubled quote read as one);
  // Number: as written; Word: an enumeration word (NORTH, Cartesian);
  // Node: the keyword as written.
  std::string Value;
  std::vector<TWktValue> Args;  // Node: the values between its brackets

  // A node whose keyword is `keyword`, without regard to case.
  bool Is(std::string_view keyword) const;
};

// The definition `text`, surrounded by white space at most; nullopt with
// `error` saying what is wrong and where for anything else. Both bracket
// forms ([ ] and ( )) are read.
std::optional<TWktValue> ParseWkt(std::string_view text, std::string& error);

// The first node in text order (the node itself, then its values, depth
// first) for which `match` holds; nullptr when there is none.
template <class Match>
const TWktValue* FindWktNode(const TWktValue& node, const Match& match) {
  if (node.Kind != TWktValue::Node) return nullptr;
  if (match(node)) return &node;
  for (const TWktValue& arg : node.Args)
    if (const TWktValue* found = FindWktNode(arg, match)) return found;
  return nullptr;
}

}  // namespace Zop_interop
