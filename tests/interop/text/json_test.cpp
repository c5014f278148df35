// The JSON writer and the strict reader: numbers and strings come back
// exactly, and every departure from the grammar is refused with its place.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "interop/text/json.h"

using namespace Zop_interop;

namespace {

// Returns the complete quoted text that AppendJsonString produces, so cases can compare it whole.
std::string Str(std::string_view s) {
  std::string out;
  AppendJsonString(out, s);
  return out;
}

TEST(JsonWriter, NumbersAreShortestAndReadBackExactly) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns reach subnormals, extreme exponents and negative zero. Non-finite
    // patterns are skipped because the writer refuses them.
    const double d = std::bit_cast<double>(rng());
    if (!std::isfinite(d)) continue;
    std::string text;
    AppendJsonNumber(text, d);
    const JsonValue v = ParseJson(text);
    ASSERT_EQ(v.kind, JsonValue::Number) << text;
    // The bits are compared instead of using ==, so -0 and 0 are told apart and any last-bit
    // rounding fails.
    ASSERT_EQ(std::bit_cast<uint64_t>(v.number), std::bit_cast<uint64_t>(d)) << text;
    const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    if (!std::isfinite(f)) continue;
    std::string ftext;
    AppendJsonNumber(ftext, f);
    // The float overload need only read back to the same float after narrowing, so its text may be
    // shorter than the double's.
    ASSERT_EQ(static_cast<float>(ParseJson(ftext).number), f) << ftext;
  }
  // Single-precision coordinates carry no noise digits.
  for (const auto& [f, text] : std::vector<std::pair<float, const char*>>{
           {46.948f, "46.948"}, {7.4474f, "7.4474"}, {-180.0f, "-180"}, {0.1f, "0.1"}, {1e-7f, "1e-07"}}) {
    std::string out;
    AppendJsonNumber(out, f);
    // Widened to double, 46.948f would print extra digits; the float overload prints the shortest
    // text that gives back the same float.
    EXPECT_EQ(out, text);
  }
  std::string out;
  // NaN and infinity have no JSON spelling, so the writer throws instead of writing them.
  EXPECT_THROW(AppendJsonNumber(out, std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
  EXPECT_THROW(AppendJsonNumber(out, std::numeric_limits<float>::infinity()), std::invalid_argument);
}

TEST(JsonWriter, StringsAreEscaped) {
  // Quote, backslash, bytes below 0x20 and 0x7F are escaped, while / and valid multibyte UTF-8
  // stay as they are. Each invalid byte, including each byte of an overlong sequence, becomes
  // U+FFFD.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"line\nbreak\ttab\r", R"("line\nbreak\ttab\r")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
      {"slash / stays", "\"slash / stays\""},
      {"Zürich – Genève €", "\"Zürich – Genève €\""},
      {"bad \xC3 byte \xFF", "\"bad \xEF\xBF\xBD byte \xEF\xBF\xBD\""},
      {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(Str(in), expected) << in;
}

TEST(JsonWriter, RandomStringsComeBackThroughTheReader) {
  std::mt19937 rng(3);
  // The pieces mix escapable characters with two-, three- and four-byte UTF-8, so random joins
  // test the writer and reader together.
  const std::string pieces[] = {"a", "\"", "\\", "\n", "\x01", "é", "€", "𝄞", "/", " ", "\x7f"};
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    // Between 0 and 11 pieces are joined, so the empty string is among the inputs.
    for (int k = static_cast<int>(rng() % 12); k > 0; --k) s += pieces[rng() % std::size(pieces)];
    const JsonValue v = ParseJson(Str(s));
    ASSERT_EQ(v.kind, JsonValue::String);
    ASSERT_EQ(v.text, s);
  }
}

TEST(JsonReader, ReadsDocuments) {
  // The text starts with a UTF-8 byte order mark and uses CRLF, and the escaped surrogate pair
  // must decode to one four-byte character.
  const JsonValue v = ParseJson("\xEF\xBB\xBF { \"a\" : [1, -0.5e2, true, false, null, \"x\\u00e9\\ud834\\udd1e\"],\r\n"
                                " \"b\": {}, \"c\": [] }\n");
  ASSERT_EQ(v.kind, JsonValue::Object);
  ASSERT_EQ(v.members.size(), 3u);
  const JsonValue* a = v.Find("a");
  ASSERT_TRUE(a && a->kind == JsonValue::Array && a->items.size() == 6);
  EXPECT_EQ(a->items[0].number, 1);
  EXPECT_EQ(a->items[1].number, -50);
  EXPECT_TRUE(a->items[2].boolean);
  EXPECT_EQ(a->items[3].kind, JsonValue::Boolean);
  EXPECT_TRUE(a->items[4].IsNull());
  EXPECT_EQ(a->items[5].text, "xé𝄞");
  EXPECT_EQ(v.Find("b")->kind, JsonValue::Object);
  EXPECT_EQ(v.Find("c")->kind, JsonValue::Array);
  EXPECT_EQ(v.Find("d"), nullptr);
  // -0 only has to compare equal to 0 here; its sign bit is not checked.
  EXPECT_EQ(ParseJson("-0").number, 0);
  EXPECT_EQ(ParseJson("1E+2").number, 100);
  EXPECT_EQ(ParseJson("\"\"").text, "");
}

TEST(JsonReader, RefusesEveryDepartureFromTheGrammar) {
  // Columns are 1-based and point at the offending character. Some surrogate and UTF-8 cases check
  // only the reason, not the place.
  const std::pair<std::string, std::string> cases[] = {
      {"", "line 1, column 1: the text ends where a JSON value was expected"},
      {"{\"a\":1,}", "line 1, column 8: expected a member name in double quotes"},
      {"[1,]", "line 1, column 4: expected a JSON value"},
      {"[1 2]", "line 1, column 4: expected ',' or ']' in an array"},
      {"{\"a\" 1}", "line 1, column 6: expected ':' after a member name"},
      {"{'a':1}", "line 1, column 2: expected a member name in double quotes"},
      {"{\"a\":1,\n \"a\":2}", "line 2, column 2: member \"a\" appears twice in one object"},
      {"[1] x", "line 1, column 5: unexpected text after the JSON value"},
      {"// c\n1", "line 1, column 1: expected a JSON value"},
      {"01", "line 1, column 2: a number must not start with 0"},
      {"+1", "line 1, column 1: expected a JSON value"},
      {"1.", "line 1, column 3: expected a digit after the decimal point"},
      {".5", "line 1, column 1: expected a JSON value"},
      {"1e", "line 1, column 3: expected a digit in the exponent"},
      {"-", "line 1, column 2: expected a digit"},
      {"1e999", "line 1, column 1: number out of the range of a double"},
      {"NaN", "line 1, column 1: expected a JSON value"},
      {"tru", "line 1, column 1: expected a JSON value"},
      {"\"abc", "line 1, column 5: the text ends inside a string"},
      {"\"a\tb\"", "line 1, column 3: control character in a string"},
      {"\"\\x\"", "line 1, column 3: unknown escape in a string"},
      {"\"\\u12G4\"", "line 1, column 6: expected four hexadecimal digits after \\u"},
      {"\"\\ud834\"", "high surrogate without its low surrogate"},
      {"\"\\ud834\\u0041\"", "high surrogate without its low surrogate"},
      {"\"\\udd1e\"", "low surrogate without its high surrogate"},
      {"\"\xC3\x28\"", "line 1, column 2: invalid UTF-8 in a string"},
      {"\"\xED\xA0\x80\"", "invalid UTF-8 in a string"},
      {"[", "line 1, column 2: the text ends where a JSON value was expected"},
      {"{", "line 1, column 2: the text ends inside an object"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ParseJson(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EJsonError& e) {
      // The expected text is searched for inside the message, which may hold more around it.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << " -> " << e.what();
    }
  }
}

TEST(JsonReader, DeepNestingIsRefusedNotOverflowed) {
  // 200 nested levels are accepted, below the limit.
  EXPECT_NO_THROW(ParseJson(std::string(200, '[') + std::string(200, ']')));
  try {
    // 100000 opening brackets must be refused with an EJsonError at the depth limit, before the
    // text's missing end is reached.
    ParseJson(std::string(100000, '['));
    ADD_FAILURE();
  } catch (const EJsonError& e) {
    EXPECT_NE(std::string(e.what()).find("nested deeper than 256 levels"), std::string::npos);
  }
}

// Duplicate names are found without comparing each name with all before
// it: 100,000 members take a fraction of a second, where comparing them
// pairwise took more than half a minute.
TEST(JsonReader, ManyMembersAreReadInLinearTime) {
  constexpr int kMembers = 100000;
  std::string text = "{";
  // The object gets distinct names m0, m1 and so on, each holding its own index.
  for (int i = 0; i < kMembers; ++i) text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
  const auto start = std::chrono::steady_clock::now();
  const JsonValue v = ParseJson(text + "}");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(v.members.size(), static_cast<size_t>(kMembers));
  EXPECT_EQ(v.members.back().second.number, kMembers - 1);
  try {
    // The repeated name comes after all the others, so the duplicate is only found late in a large
    // object.
    ParseJson(text + ",\"m" + std::to_string(kMembers / 2) + "\":0}");
    ADD_FAILURE() << "a duplicate was accepted";
  } catch (const EJsonError& e) {
    EXPECT_NE(std::string(e.what()).find("member \"m50000\" appears twice in one object"), std::string::npos)
        << e.what();
  }
}

TEST(Base64, FollowsTheTestVectorsOfRfc4648) {
  // Each vector must encode to the coded text and decode back to the plain text; the empty input
  // maps to the empty text.
  const std::pair<std::string, std::string> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(EncodeBase64(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()), coded);
    std::vector<uint8_t> back;
    ASSERT_TRUE(DecodeBase64(coded, back)) << coded;
    EXPECT_EQ(std::string(back.begin(), back.end()), plain);
  }
  // All 256 byte values must survive an encode and decode.
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  std::vector<uint8_t> back;
  ASSERT_TRUE(DecodeBase64(EncodeBase64(all.data(), all.size()), back));
  EXPECT_EQ(back, all);
  // Refused are missing or partial padding, nonzero bits before the padding (Zh==, Zm9=), a space,
  // padding in the middle, a character outside the alphabet and leading padding.
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zh==", "Zm9=", "Zm 9v", "Zg==Zg==", "Zm9v!A==", "=Zm9"})
    EXPECT_FALSE(DecodeBase64(bad, back)) << bad;
}

}  // namespace

namespace {

TEST(JsonReader, StreamsTheElementsOfOneMember) {
  std::vector<double> seen;
  // Only the elements of the top-level "features" array go to the sink, in order. The returned
  // tree keeps that member as an empty array.
  const JsonValue v = ParseJsonStreaming(R"({"type":"FeatureCollection","features":[1,[2],{"n":3}],"after":{"features":[4]}})",
                                         "features", [&](JsonValue&& e) {
                                           seen.push_back(e.kind == JsonValue::Number  ? e.number
                                                          : e.kind == JsonValue::Array ? e.items[0].number
                                                                                       : e.Find("n")->number);
                                         });
  EXPECT_EQ(seen, (std::vector<double>{1, 2, 3}));  // only the top-level member streams
  EXPECT_TRUE(v.Find("features")->items.empty());
  EXPECT_EQ(v.Find("features")->kind, JsonValue::Array);
  // A nested member of the same name is parsed into the tree as usual.
  EXPECT_EQ(v.Find("after")->Find("features")->items.size(), 1u);
  // Faults after some elements still name their place; the sink's own
  // exceptions pass through.
  seen.clear();
  try {
    // The fault at ",," comes after elements 1 and 2 were already delivered to the sink.
    ParseJsonStreaming("{\"features\":[1,\n2,,3]}", "features", [&](JsonValue&& e) { seen.push_back(e.number); });
    ADD_FAILURE();
  } catch (const EJsonError& e) {
    EXPECT_NE(std::string(e.what()).find("line 2, column 3: expected a JSON value"), std::string::npos) << e.what();
  }
  EXPECT_EQ(seen, (std::vector<double>{1, 2}));
  // An exception thrown by the sink reaches the caller as it is, not wrapped in an EJsonError.
  EXPECT_THROW(ParseJsonStreaming("{\"features\":[1]}", "features", [](JsonValue&&) { throw std::logic_error("no"); }),
               std::logic_error);
}

}  // namespace
