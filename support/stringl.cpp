/*
 * Looks a text up in a list of names by exact comparison, with one template serving the three
 * kinds of list, and reduces a text to the characters a short file name may hold.
 */
#include "support/stringl.h"

namespace Zop_stringl {

namespace {

template <typename Entry>
int32_t Find(std::string_view text, const Entry* list, int32_t highIx) {
  if (list == nullptr) return 0;
  // Gives i + 1 so that 0 can mean absent; a highIx below 0 runs no loop and also gives 0.
  for (int32_t i = 0; i <= highIx; ++i)
    if (text == std::string_view(list[i])) return i + 1;
  return 0;
}

bool AllowedIn83Name(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view(".$%'-_@~`!(){}^#&").find(c) != std::string_view::npos;
}

}  // namespace

int32_t StringIx(std::string_view text, const std::string* list, int32_t highIx) {
  return Find(text, list, highIx);
}
int32_t StringIx(std::string_view text, const char* const* list, int32_t highIx) {
  return Find(text, list, highIx);
}
int32_t StringIx(std::string_view text, const std::string_view* list, int32_t highIx) {
  return Find(text, list, highIx);
}

std::string ReduceStringToFN83CompliantChars(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  // A dot is dropped while nothing has been kept yet, so "..a" gives "a", while "-.a" keeps its
  // dot.
  for (char c : name)
    if (AllowedIn83Name(c) && !(c == '.' && out.empty())) out += c;
  return out;
}

}  // namespace Zop_stringl
