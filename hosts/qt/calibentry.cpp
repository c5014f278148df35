/*
 * Turns the text typed for a calibration point into a TCalibEntry: a latitude and longitude pair,
 * a UTM northing and easting with an optional zone, a graticule line, or a place name. Tokenize
 * first splits the text into numbers, marks, hemisphere letters, separators and words. Any word
 * that is neither a keyword nor a single attached letter makes the whole text a place name.
 * Otherwise the model and the size of the numbers choose the reader, and failures come back in
 * Error as a sentence for the person. DegreesText formats a position back into text.
 */
#include "hosts/qt/calibentry.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Zop_qt {

using namespace Zop_geomap;

namespace {

// Sep stands for a comma or a semicolon. Mark covers the degree, minute and second marks and ':'.
// Letter is a lone N, S, E or W. Word is anything else, including malformed numbers.
enum class TTok { Number, Mark, Letter, Sep, Word };

struct TToken {
  TTok Kind = TTok::Sep;
  double Value = 0;       // Number
  bool Fraction = false;  // Number: has a decimal point
  bool Negative = false;  // Number: had a minus sign
  // Attached is what lets "32T" read as zone and band, and keeps such a letter from turning the
  // text into a name.
  bool Attached = false;  // no blank before it
  char Letter = 0;        // Letter (upper case); Mark: 'd', 'm', 's', ':'
  std::string Text;       // Word (lower case) and Number as typed
};

bool IsAsciiAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The mark at text[i] and its length in bytes, or 0.
size_t MarkAt(std::string_view t, size_t i, char& mark) {
  // Each entry pairs a byte sequence with the mark it stands for. The first entry whose bytes
  // match at i wins.
  static constexpr struct {
    const char* Bytes;
    char Mark;
  } kMarks[] = {{"\xC2\xB0", 'd'}, {"\xC2\xBA", 'd'}, {"\xE2\x80\xB2", 'm'}, {"\xE2\x80\x99", 'm'},
                {"\xE2\x80\xB3", 's'}, {"'", 'm'},  {"\"", 's'},          {":", ':'}};
  for (const auto& m : kMarks) {
    const std::string_view b(m.Bytes);
    // substr clamps at the end of t, so a sequence longer than the rest of the text never matches.
    if (t.substr(i, b.size()) == b) {
      mark = m.Mark;
      return b.size();
    }
  }
  return 0;
}

std::vector<TToken> Tokenize(std::string_view t) {
  std::vector<TToken> out;
  size_t i = 0;
  // blank starts true, so the first token is never Attached.
  bool blank = true;
  while (i < t.size()) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (std::isspace(c)) {
      blank = true;
      ++i;
      continue;
    }
    TToken tok;
    tok.Kind = TTok::Sep;
    tok.Attached = !blank;
    blank = false;
    char mark = 0;
    if (c == ',' || c == ';') {
      ++i;
    } else if (std::isdigit(c) || c == '.' ||
               ((c == '-' || c == '+') && i + 1 < t.size() &&
                (std::isdigit(static_cast<unsigned char>(t[i + 1])) || t[i + 1] == '.'))) {
      // Reached for a digit, a point, or a sign with a digit or point after it. A bare "-"
      // therefore becomes a word. The run takes digits and points only, so in "47.5N" it stops
      // before N, which becomes its own attached Letter token.
      const size_t start = i;
      if (c == '-' || c == '+') ++i;
      while (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.')) ++i;
      tok.Kind = TTok::Number;
      tok.Text = std::string(t.substr(start, i - start));
      tok.Negative = c == '-';
      tok.Fraction = tok.Text.find('.') != std::string::npos;
      char* end = nullptr;
      // A run such as "." or "+." leaves end short of the text, and "1.2.3" has two points. Both
      // are caught by the test below.
      tok.Value = std::strtod(tok.Text.c_str(), &end);
      // "1.2.3" or a lone "." is no number: kept as a word, which makes the
      // text a name.
      if (end != tok.Text.c_str() + tok.Text.size() || tok.Text.find('.') != tok.Text.rfind('.')) tok.Kind = TTok::Word;
    } else if (const size_t n = MarkAt(t, i, mark)) {
      tok.Kind = TTok::Mark;
      tok.Letter = mark;
      i += n;
    } else {
      // A run of letters (any byte of a multi-byte character counts as one).
      const size_t start = i;
      // ASCII letters extend the run. A byte at or above 0x80 extends it too, unless a mark starts
      // there. So a name with accented letters stays one word, while "47°" ends before the mark.
      while (i < t.size()) {
        const unsigned char d = static_cast<unsigned char>(t[i]);
        char m = 0;
        if (d < 0x80 ? !IsAsciiAlpha(d) : MarkAt(t, i, m) != 0) break;
        ++i;
      }
      // For example "#" or "-" alone becomes a one-byte word.
      if (i == start) ++i;  // a character of no use: part of a name
      tok.Text = std::string(t.substr(start, i - start));
      for (char& ch : tok.Text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      // Only a lone n, s, e or w is a Letter, stored upper case. So "N" and "n" both give 'N',
      // while "ne" is a word.
      if (tok.Text.size() == 1 && std::string_view("nsew").find(tok.Text[0]) != std::string_view::npos) {
        tok.Kind = TTok::Letter;
        tok.Letter = static_cast<char>(std::toupper(static_cast<unsigned char>(tok.Text[0])));
      } else {
        tok.Kind = TTok::Word;
      }
    }
    out.push_back(tok);
  }
  return out;
}

using TTokens = std::vector<TToken>;

// Returns false so callers can write return Fail(...) in one line.
bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// One group of degrees [minutes [seconds]] with marks and a hemisphere letter.
bool ParseGroup(const TTokens& toks, double& degrees, char& hemisphere, std::string& error) {
  hemisphere = 0;
  std::vector<const TToken*> numbers;
  for (size_t k = 0; k < toks.size(); ++k) {
    const TToken& t = toks[k];
    switch (t.Kind) {
      case TTok::Number: numbers.push_back(&t); break;
      case TTok::Mark: break;
      case TTok::Letter:
        if (hemisphere) return Fail(error, "two hemisphere letters in one angle");
        // "N 47 15" and "47 15 N" are accepted, "47 N 15" is not.
        if (k != 0 && k + 1 != toks.size()) return Fail(error, "a hemisphere letter goes before or after its angle");
        hemisphere = t.Letter;
        break;
      default: return Fail(error, "\"" + t.Text + "\" is not part of an angle");
    }
  }
  if (numbers.empty()) return Fail(error, "an angle needs a number");
  if (numbers.size() > 3) return Fail(error, "an angle has at most degrees, minutes and seconds");
  // Each number adds its absolute value over 1, 60, then 3600. For example 47 15 30 gives 47 +
  // 0.25 + 0.00833 = 47.25833. The sign comes from the first number or from an S or W letter.
  double value = 0, unit = 1;
  for (size_t k = 0; k < numbers.size(); ++k) {
    const TToken& n = *numbers[k];
    if (k > 0 && (n.Negative || n.Text[0] == '+')) return Fail(error, "only the degrees take a sign");
    // Written as !(< 60) so that a NaN value fails as well.
    if (k > 0 && !(n.Value < 60)) return Fail(error, n.Text + (k == 1 ? " minutes" : " seconds") + " are not below 60");
    if (n.Fraction && k + 1 < numbers.size()) return Fail(error, "only the last number of an angle may have a fraction");
    value += std::fabs(n.Value) / unit;
    unit *= 60;
  }
  const bool negative = numbers[0]->Negative;
  if (negative && (hemisphere == 'S' || hemisphere == 'W'))
    return Fail(error, "a minus sign and the letter " + std::string(1, hemisphere) + " say the same twice");
  // "-11 E" is allowed and gives -11, since only the combinations of minus with S or W are
  // refused.
  degrees = (negative || hemisphere == 'S' || hemisphere == 'W') ? -value : value;
  // Catches a digit run that strtod turned into infinity.
  if (!std::isfinite(degrees)) return Fail(error, "the angle is not a number");
  return true;
}

// Splits the tokens of a two-angle text into its two groups.
bool SplitTwo(const TTokens& toks, TTokens& a, TTokens& b, std::string& error) {
  size_t cut = toks.size();
  size_t seps = 0, letters = 0, degreeMarks = 0, numbers = 0;
  for (const TToken& t : toks) {
    seps += t.Kind == TTok::Sep;
    letters += t.Kind == TTok::Letter;
    degreeMarks += t.Kind == TTok::Mark && t.Letter == 'd';
    numbers += t.Kind == TTok::Number;
  }
  if (seps > 1) return Fail(error, "more than two coordinates");
  // With one separator, the cut sits on it, and the separator goes into neither group.
  if (seps == 1) {
    for (size_t k = 0; k < toks.size(); ++k)
      if (toks[k].Kind == TTok::Sep) cut = k;
    a.assign(toks.begin(), toks.begin() + static_cast<std::ptrdiff_t>(cut));
    b.assign(toks.begin() + static_cast<std::ptrdiff_t>(cut) + 1, toks.end());
  } else if (letters == 2) {
    // With two letters, "N 47 E 11" cuts at the second letter (index 2). "47 N 11 E" cuts just
    // after the first letter (also index 2).
    const bool leading = toks.front().Kind == TTok::Letter;
    int seen = 0;
    for (size_t k = 0; k < toks.size() && cut == toks.size(); ++k)
      if (toks[k].Kind == TTok::Letter && ++seen == (leading ? 2 : 1)) cut = leading ? k : k + 1;
    a.assign(toks.begin(), toks.begin() + static_cast<std::ptrdiff_t>(cut));
    b.assign(toks.begin() + static_cast<std::ptrdiff_t>(cut), toks.end());
  } else if (letters == 0 && degreeMarks == 2) {
    // The second group starts at the number before the second degree mark.
    int seen = 0;
    // For "47°15' 11°24'" the tokens are 47 d 15 m 11 d 24 m. The second d is at index 5, so the
    // cut is at 4 and the second group starts with 11.
    for (size_t k = 1; k < toks.size() && cut == toks.size(); ++k)
      if (toks[k].Kind == TTok::Mark && toks[k].Letter == 'd' && ++seen == 2) cut = k - 1;
    a.assign(toks.begin(), toks.begin() + static_cast<std::ptrdiff_t>(cut));
    b.assign(toks.begin() + static_cast<std::ptrdiff_t>(cut), toks.end());
  } else if (letters == 0 && degreeMarks == 0 && (numbers == 2 || numbers == 4 || numbers == 6)) {
    // Halves an even count of bare numbers. In "47 15 11 24", seen equals 2 at the third number,
    // so the cut falls there.
    size_t seen = 0;
    for (size_t k = 0; k < toks.size() && cut == toks.size(); ++k)
      if (toks[k].Kind == TTok::Number && seen++ == numbers / 2) cut = k;
    a.assign(toks.begin(), toks.begin() + static_cast<std::ptrdiff_t>(cut));
    b.assign(toks.begin() + static_cast<std::ptrdiff_t>(cut), toks.end());
  } else {
    return Fail(error, "give latitude and longitude, e.g. 47.25, 11.4 or 47°15'N 11°24'E");
  }
  // For example "47," leaves the second group empty.
  if (a.empty() || b.empty()) return Fail(error, "give latitude and longitude, e.g. 47.25, 11.4");
  return true;
}

bool IsLatitudeLetter(char c) { return c == 'N' || c == 'S'; }

bool ParseGeographic(const TTokens& toks, TCalibEntry& e) {
  TTokens a, b;
  if (!SplitTwo(toks, a, b, e.Error)) return false;
  double va = 0, vb = 0;
  char ha = 0, hb = 0;
  std::string err;
  if (!ParseGroup(a, va, ha, err)) return Fail(e.Error, "first coordinate: " + err);
  if (!ParseGroup(b, vb, hb, err)) return Fail(e.Error, "second coordinate: " + err);
  // A letter decides for its own group. With no letters the first group is the latitude. With "11
  // E, 47", ha is E, so aLat is false and bLat becomes true: latitude 47, longitude 11.
  const bool aLat = ha ? IsLatitudeLetter(ha) : !(hb && IsLatitudeLetter(hb));
  const bool bLat = hb ? IsLatitudeLetter(hb) : !aLat;
  if (aLat == bLat) return Fail(e.Error, aLat ? "two latitudes" : "two longitudes");
  e.Lat = aLat ? va : vb;
  e.Lon = aLat ? vb : va;
  char buf[80];
  // The negated comparison also rejects NaN.
  if (!(std::fabs(e.Lat) <= 90)) {
    std::snprintf(buf, sizeof buf, "latitude %.6g is beyond 90°", e.Lat);
    return Fail(e.Error, buf);
  }
  if (!(std::fabs(e.Lon) <= 180)) {
    std::snprintf(buf, sizeof buf, "longitude %.6g is beyond 180°", e.Lon);
    return Fail(e.Error, buf);
  }
  e.Kind = TEntryKind::Geographic;
  return true;
}

// The axis a letter names: N (or mN) northing, E (or mE) easting.
char LetterOf(const TToken& l) {
  if (l.Kind == TTok::Letter && (l.Letter == 'N' || l.Letter == 'E')) return l.Letter;
  if (l.Kind == TTok::Word && (l.Text == "me" || l.Text == "mn")) return static_cast<char>(std::toupper(l.Text[1]));
  return 0;
}

// Takes the tokens by value because the zone tokens are erased from them.
bool ParseUTM(TTokens toks, TCalibEntry& e) {
  // The zone: a whole number 1..60 with its band letter attached.
  for (size_t k = 0; k + 1 < toks.size(); ++k) {
    const TToken &n = toks[k], &band = toks[k + 1];
    if (n.Kind != TTok::Number || n.Fraction || n.Negative) continue;
    if (band.Kind == TTok::Word && (band.Text == "north" || band.Text == "south") && !n.Fraction && !n.Negative &&
        n.Value >= 1 && n.Value <= 60) {
      e.Zone = static_cast<int32_t>(n.Value);
      e.South = band.Text == "south";
      e.HemisphereGiven = true;
      toks.erase(toks.begin() + static_cast<std::ptrdiff_t>(k), toks.begin() + static_cast<std::ptrdiff_t>(k) + 2);
      break;
    }
    // An unattached letter is left for the axis labels below.
    if (!band.Attached) continue;
    const char letter = band.Kind == TTok::Letter ? band.Letter
                        : (band.Kind == TTok::Word && band.Text.size() == 1)
                            ? static_cast<char>(std::toupper(static_cast<unsigned char>(band.Text[0])))
                            : 0;
    if (!(letter >= 'C' && letter <= 'X') || letter == 'I' || letter == 'O') continue;
    if (!(n.Value >= 1 && n.Value <= 60)) return Fail(e.Error, "UTM zone " + n.Text + " is not in 1..60");
    e.Zone = static_cast<int32_t>(n.Value);
    e.South = letter < 'N';
    e.HemisphereGiven = true;
    toks.erase(toks.begin() + static_cast<std::ptrdiff_t>(k), toks.begin() + static_cast<std::ptrdiff_t>(k) + 2);
    break;
  }
  // The letters go before their numbers or after them, the same way for both.
  bool leading = false;
  for (const TToken& t : toks) {
    if (t.Kind == TTok::Number) break;
    if (LetterOf(t)) leading = true;
  }
  const TToken* northing = nullptr;
  const TToken* easting = nullptr;
  std::vector<const TToken*> plain;
  for (size_t k = 0; k < toks.size(); ++k) {
    const TToken& t = toks[k];
    if (t.Kind == TTok::Word && (t.Text == "north" || t.Text == "south")) {
      e.South = t.Text == "south";
      e.HemisphereGiven = true;
      continue;
    }
    if (t.Kind == TTok::Sep) continue;
    if (t.Kind == TTok::Number) {
      // A letter right after the number (or right before it) names it.
      char mark = 0;
      // For "N 5236166 E 681190", leading is true, and each number takes the label just before it.
      if (leading ? k > 0 : k + 1 < toks.size()) mark = LetterOf(toks[leading ? k - 1 : k + 1]);
      if (mark == 'N' && !northing) northing = &t;
      else if (mark == 'E' && !easting) easting = &t;
      else plain.push_back(&t);
      continue;
    }
    if (t.Kind == TTok::Letter || (t.Kind == TTok::Word && (t.Text == "me" || t.Text == "mn"))) continue;
    return Fail(e.Error, "\"" + t.Text + "\" is not part of a UTM position");
  }
  // Unlabelled numbers fill the northing first, then the easting. So "32T 5236166 681190" gives
  // northing 5236166 and easting 681190.
  for (const TToken* p : plain) {
    if (!northing) northing = p;
    else if (!easting) easting = p;
    else return Fail(e.Error, "a UTM position is a northing and an easting");
  }
  if (!northing || !easting) return Fail(e.Error, "a UTM position is a northing and an easting, e.g. 32T 5236166 681190");
  e.Northing = northing->Value;
  e.Easting = easting->Value;
  // The easting must lie strictly inside 0..1000000 metres, and the northing within ±1e7.
  if (!(e.Easting > 0 && e.Easting < 1e6)) return Fail(e.Error, "easting " + easting->Text + " is outside 0..1000000");
  if (!(e.Northing >= -1e7 && e.Northing <= 1e7)) return Fail(e.Error, "northing " + northing->Text + " is outside the UTM range");
  e.Kind = TEntryKind::UTM;
  return true;
}

bool ParseGratLine(TTokens toks, TCalibEntry& e) {
  // Stays -1 until a keyword or a hemisphere letter names the line.
  int kind = -1;  // gtlMeridian, gtlParallel
  for (size_t k = 0; k < toks.size(); ++k) {
    const TToken& t = toks[k];
    if (t.Kind != TTok::Word) continue;
    // Only the first keyword found is taken and removed. The rest must then parse as one angle.
    if (t.Text == "parallel" || t.Text == "lat" || t.Text == "latitude" || t.Text == "p") kind = gtlParallel;
    else if (t.Text == "meridian" || t.Text == "lon" || t.Text == "long" || t.Text == "longitude" || t.Text == "m") kind = gtlMeridian;
    else continue;
    toks.erase(toks.begin() + static_cast<std::ptrdiff_t>(k));
    break;
  }
  double value = 0;
  char hemisphere = 0;
  std::string err;
  if (!ParseGroup(toks, value, hemisphere, err)) return Fail(e.Error, err);
  if (hemisphere) {
    // N or S means a parallel, E or W a meridian. This must agree with a keyword if one was given.
    const int byLetter = IsLatitudeLetter(hemisphere) ? gtlParallel : gtlMeridian;
    if (kind >= 0 && kind != byLetter) return Fail(e.Error, "the letter " + std::string(1, hemisphere) + " does not fit that line");
    kind = byLetter;
  }
  if (kind < 0) return Fail(e.Error, "say which line: parallel 47.5 or meridian 11 (or 47.5 N, 11 E)");
  if (kind == gtlParallel && !(std::fabs(value) <= 90)) return Fail(e.Error, "a parallel lies within 90° of the equator");
  if (kind == gtlMeridian && !(std::fabs(value) <= 180)) return Fail(e.Error, "a meridian lies within 180° of Greenwich");
  e.LineKind = static_cast<TGratLineKind>(kind);
  e.LineValue = value;
  e.Kind = TEntryKind::GratLine;
  return true;
}

// These words never make the text a place name.
bool IsKeyword(const std::string& w) {
  for (const char* k : {"parallel", "lat", "latitude", "p", "meridian", "lon", "long", "longitude", "m", "north",
                        "south", "me", "mn"})
    if (w == k) return true;
  return false;
}

}  // namespace

// Reads one angle with optional minutes, seconds, marks and one hemisphere letter. Degrees are
// negative for a minus sign, S or W.
bool ParseAngle(std::string_view text, double& degrees, char& hemisphere, std::string& error) {
  const TTokens toks = Tokenize(text);
  return ParseGroup(toks, degrees, hemisphere, error);
}

// Empty text gets a hint suited to the model. For the other outcomes, Kind tells what was read and
// Error tells why not.
TCalibEntry ParseCalibEntry(std::string_view text, TCalibModel model) {
  TCalibEntry e;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty()) {
    e.Error = model == cmParabolicIp ? "type the line: parallel 47.5 or meridian 11" : "type a position or a place name";
    return e;
  }
  const TTokens toks = Tokenize(text);
  bool name = false;
  for (const TToken& t : toks) {
    // "Innsbruck" makes a name. "32T" does not, because its T is a single attached letter. A
    // malformed number such as "1.2.3" is a word and also makes a name.
    if (t.Kind == TTok::Word && !(IsKeyword(t.Text) || (t.Text.size() == 1 && t.Attached))) name = true;
  }
  if (name) {
    if (model == cmParabolicIp) {
      e.Error = "a graticule point lies on a line: parallel 47.5 or meridian 11";
      return e;
    }
    e.Kind = TEntryKind::Place;
    e.Name = std::string(text);
    return e;
  }
  if (model == cmParabolicIp) {
    ParseGratLine(toks, e);
    return e;
  }
  bool large = false;
  // Numbers beyond 360 in magnitude cannot be degrees, so they are taken as metres.
  for (const TToken& t : toks) large |= t.Kind == TTok::Number && std::fabs(t.Value) > 360;
  // In the UTM model, small numbers are still read as degrees.
  if (model == cmUTM && large) {
    ParseUTM(toks, e);
    return e;
  }
  if (large) {
    e.Error = "a position in degrees: latitude and longitude, e.g. 47.25, 11.4";
    return e;
  }
  ParseGeographic(toks, e);
  return e;
}

// Prints magnitudes to five decimals with hemisphere letters; zero counts as N or E. For example
// (-33.9, 18.4) gives "33.90000° S 18.40000° E".
std::string DegreesText(double lat, double lon) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%.5f° %c %.5f° %c", std::fabs(lat), lat < 0 ? 'S' : 'N', std::fabs(lon),
                lon < 0 ? 'W' : 'E');
  return buf;
}

}  // namespace Zop_qt
