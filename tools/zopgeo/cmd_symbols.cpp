// zopgeo symbols: symbol tables (the files of TSymbolRepository) listed,
// exported to CSV and made from CSV.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "command.h"
#include "geo_cli.h"
#include "geomap/geomap.h"
#include "geomap/landmarks/attrscan.h"
#include "platform/io/codepage.h"
#include "text_losses.h"
#include "platform/io/fileutil.h"
#include "support/math1.h"

namespace zopgeo_tool::symbols {
namespace {

using namespace Zop_geomap;

// The CSV columns, in order.
constexpr const char* kCsvHeader = "name,category,element,size,colorfg,colorbg,transp,dir,leng";

// The symbol table of the arguments FILE.xml [--id ID] (the identifier
// empty: the first table), once the subcommand took its other options. A
// missing file or table is an error.
void LoadTable(Args& args, TSymbolRepository& table) {
  // The --id option is taken before RejectUnknownOptions, so any option the calling subcommand has
  // not already taken is refused here; RunExport takes --output first for that reason.
  const std::string id = TakeOption(args, "id").value_or("");
  RejectUnknownOptions(args);
  if (args.empty()) throw UsageError("missing symbol file");
  if (args.size() > 1) throw UsageError("unexpected argument \"" + args[1] + "\"");
  const std::string& file = args[0];
  // The existence check runs first so that a missing file gets its own message, apart from a file
  // that opens but holds no table with the identifier asked for.
  if (!Zop_platform::FileExists(file)) throw std::runtime_error("cannot open " + file);
  if (!table.LoadFromFile(file, id))
    throw std::runtime_error(id.empty() ? file + " holds no symbol table"
                                        : file + " holds no symbol table with the identifier \"" + id + "\"");
}

// Eight digits matches the width of the list's colour columns and the eight hexadecimal digits
// that ParseColour accepts back on import.
std::string Hex8(TColor c) { return Zop_math1::Hex(c, 8); }

// Takes no options of its own, so LoadTable refuses everything except --id.
int RunList(Args& args) {
  TSymbolRepository table(nullptr);
  LoadTable(args, table);
  // The plural follows the count: 1 prints "1 symbol", 0 or 2 print "0 symbols" or "2 symbols".
  std::printf("%d symbol%s\n", table.NumEntries(), table.NumEntries() == 1 ? "" : "s");
  // An empty table prints only the count line, with no column header.
  if (table.NumEntries() == 0) return 0;
  std::printf("    #  kind          size  colour    fill      transp   dir  leng  category  name\n");
  // Entries are numbered 1..NumEntries inclusive; export reads and import writes with the same
  // 1-based numbering.
  for (int32_t ix = 1; ix <= table.NumEntries(); ++ix) {
    const TSymbol s = table.GetValues(ix);
    const TSymbolProperties& p = s.Properties;
    // The kind name is copied into a std::string so that %s receives a NUL-terminated c_str().
    std::printf("%5d  %-12s %5d  %s  %s  %-6s %5d %5d %9d  %s\n", ix, std::string(LMTypeNames[p.Kind]).c_str(),
                p.Size, Hex8(p.FGColor).c_str(), Hex8(p.BGColor).c_str(), p.Transparent ? "yes" : "no",
                p.Direction, p.Length, s.Category, s.Name.Str().c_str());
  }
  return 0;
}

// A CSV field: quoted when it holds a comma, a double quote or a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// --output is taken before LoadTable so that its RejectUnknownOptions does not refuse it; "-" (the
// default) means standard output.
int RunExport(Args& args) {
  const std::string output = TakeOption(args, "output").value_or("-");
  TSymbolRepository table(nullptr);
  LoadTable(args, table);
  std::ostringstream csv;
  // This is the same kCsvHeader that HeaderFields parses, so import recognises and skips this row.
  csv << kCsvHeader << "\n";
  for (int32_t ix = 1; ix <= table.NumEntries(); ++ix) {
    const TSymbol s = table.GetValues(ix);
    const TSymbolProperties& p = s.Properties;
    // Only the name can hold a comma or a quote, so only it goes through CsvField. The kind is
    // written by name from LMTypeNames, and transparency as TRUE/FALSE, which ParseSymbol accepts
    // in any letter case.
    csv << CsvField(s.Name.Str()) << ',' << s.Category << ',' << LMTypeNames[p.Kind] << ',' << p.Size << ','
        << Hex8(p.FGColor) << ',' << Hex8(p.BGColor) << ',' << (p.Transparent ? "TRUE" : "FALSE") << ','
        << p.Direction << ',' << p.Length << "\n";
  }
  // When writing to standard output, no "wrote" line is printed, so the output holds nothing but
  // CSV.
  if (output == "-") {
    std::cout << csv.str();
    return 0;
  }
  // Binary mode writes "\n" unchanged, with no line-end translation.
  std::ofstream out(output, std::ios::binary);
  out << csv.str();
  // The stream is closed before it is checked, so a failure while flushing also shows up in its
  // state.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + output);
  std::cout << "wrote " << table.NumEntries() << " symbols to " << output << "\n";
  return 0;
}

// The fields of one CSV record starting at `at`; quoted fields may hold
// commas, doubled quotes and line ends. `at` moves past the record.
std::vector<std::string> NextCsvRecord(const std::string& text, size_t& at, int& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  while (at < text.size()) {
    const char c = text[at++];
    if (quoted) {
      // at has already moved past c, so text[at] is the character after the quote.
      if (c == '"' && at < text.size() && text[at] == '"') {
        fields.back() += '"';
        ++at;
      } else if (c == '"') {
        quoted = false;
      } else {
        // Line ends inside quotes are still counted, so the line numbers of later records stay
        // right.
        if (c == '\n') ++line;
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      ++line;
      break;
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  // The end of the text was reached inside quotes; line is then the last line read.
  if (quoted) throw UsageError("line " + std::to_string(line) + ": a quoted field does not end");
  return fields;
}

// ScanHex reads from the 1-based position pos and leaves it after what it read. Text is accepted
// only if it is non-empty and pos ends one past the last character, so any character ScanHex stops
// at is refused. For example, 00FF00FF leaves pos at 9 = 8 + 1.
TColor ParseColour(const std::string& text, const std::string& what) {
  int32_t pos = 1;
  const TColor c = Zop_math1::ScanHex(text, pos);
  if (text.empty() || pos != static_cast<int32_t>(text.size()) + 1 || text.size() > 10)
    throw UsageError("bad " + what + " \"" + text + "\": expected up to 8 hexadecimal digits");
  return c;
}

// Both bounds are inclusive; for example, a size of -1 against 0..max gives "size -1 is outside
// 0..max".
int32_t ParseRange(const std::string& text, const std::string& what, int32_t lo, int32_t hi) {
  const int32_t v = ParseInt(text, what);
  if (v < lo || v > hi)
    throw UsageError(what + " " + text + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

// The match ignores letter case, and the matching index becomes the enum value, so the order of
// TLandMarkElement must match LMTypeNames; export writes LMTypeNames[Kind], and this maps the name
// back. Names are collected as the loop goes, so a failed search lists every kind.
TLandMarkElement ParseKind(const std::string& text) {
  std::string names;
  for (size_t k = 0; k < LMTypeNames.size(); ++k) {
    if (LowerCase(text) == LowerCase(std::string(LMTypeNames[k]))) return static_cast<TLandMarkElement>(k);
    names += (names.empty() ? "" : ", ") + std::string(LMTypeNames[k]);
  }
  throw UsageError("unknown element \"" + text + "\" (one of " + names + ")");
}

TSymbol ParseSymbol(const std::vector<std::string>& f, int line) {
  const std::string where = "line " + std::to_string(line) + ": ";
  // One field per column of kCsvHeader; this message already carries the line, so it stays outside
  // the try.
  if (f.size() != 9)
    throw UsageError(where + "expected 9 fields (" + kCsvHeader + "), found " + std::to_string(f.size()));
  // Every UsageError thrown while parsing the fields is re-thrown with the "line N: " prefix.
  try {
    TSymbol s;
    // The limit applies to the name's size in the system code page, not in UTF-8: Zürich is 7
    // bytes in UTF-8 but 6 in a single-byte code page.
    if (Zop_platform::Utf8ToCodePage(f[0], Zop_platform::SystemCodePage()).size() > static_cast<size_t>(TSymbolName::Capacity))
      throw UsageError("the name \"" + f[0] + "\" is longer than " + std::to_string(TSymbolName::Capacity) +
                       " characters");
    s.Name = f[0];
    // Category and dir (below) take any integer; only size and leng are range-checked.
    s.Category = ParseInt(f[1], "category");
    s.Properties.Kind = ParseKind(f[2]);
    s.Properties.Size = ParseRange(f[3], "size", 0, MaxSymbolExtent);
    s.Properties.FGColor = ParseColour(f[4], "colorfg");
    s.Properties.BGColor = ParseColour(f[5], "colorbg");
    const std::string transp = LowerCase(f[6]);
    if (transp != "true" && transp != "false") throw UsageError("bad transp \"" + f[6] + "\": TRUE or FALSE");
    s.Properties.Transparent = transp == "true";
    s.Properties.Direction = ParseInt(f[7], "dir");
    // leng may be negative and is limited to ±MaxSymbolExtent, while size must be non-negative.
    s.Properties.Length = ParseRange(f[8], "leng", -MaxSymbolExtent, MaxSymbolExtent);
    return s;
  } catch (const UsageError& e) {
    throw UsageError(where + e.what());
  }
}

// The header goes through the same reader as the data, so the comparison is field by field: a
// first row of "name",category,... still matches once its quotes are removed.
std::vector<std::string> HeaderFields() {
  int line = 1;
  size_t at = 0;
  return NextCsvRecord(kCsvHeader, at, line);
}

// The identifier defaults to "symbols". args[0] is the CSV (or "-") and args[1] the output file;
// with no arguments the CSV is reported missing, and with one argument the symbol file.
int RunImport(Args& args) {
  const std::string id = TakeOption(args, "id").value_or("symbols");
  RejectUnknownOptions(args);
  if (args.size() < 2) throw UsageError(args.empty() ? "missing CSV file" : "missing symbol file");
  if (args.size() > 2) throw UsageError("unexpected argument \"" + args[2] + "\"");
  std::string text;
  if (args[0] == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    // Binary mode keeps any CR bytes, which NextCsvRecord drops outside quotes.
    std::ifstream in(args[0], std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + args[0]);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<TSymbol> symbols;
  // The text-loss record is cleared before any name is converted and checked only after every row
  // is parsed, so a name the code page cannot hold stops the import before anything is written.
  Zop_platform::ResetTextLosses();
  size_t at = 0;
  int line = 1;
  while (at < text.size()) {
    // The record's first line is kept because NextCsvRecord moves line past the record, including
    // line ends inside quoted fields.
    const int first = line;
    const std::vector<std::string> fields = NextCsvRecord(text, at, line);
    if (fields.size() == 1 && fields[0].empty()) continue;  // blank line
    if (first == 1 && fields == HeaderFields()) continue;
    // Any bad row throws out of RunImport, and the table is built only after this loop, so nothing
    // is stored.
    symbols.push_back(ParseSymbol(fields, first));
  }
  RefuseLostLetters();
  TSymbolRepository table(nullptr);
  // The entry count is set before entries 1..n are filled, matching the 1-based numbering that
  // list and export read.
  table.SetNumEntries(static_cast<int32_t>(symbols.size()));
  for (size_t k = 0; k < symbols.size(); ++k) table.SetValues(static_cast<int32_t>(k) + 1, symbols[k]);
  table.StoreOnFile(args[1], id);
  std::cout << "wrote " << symbols.size() << " symbol" << (symbols.size() == 1 ? "" : "s") << " to " << args[1]
            << " (id \"" << id << "\")\n";
  return 0;
}

const Subcommand kList{"list", "FILE.xml [--id ID]", "print the symbols of a symbol table",
                       "One line per symbol: its number, kind, half-size, outline and fill\n"
                       "colours ($BBGGRR as 8 hexadecimal digits), transparency, direction in\n"
                       "degrees, arrow length, category and name.\n"
                       "  --id ID   the table with this identifier (any letter case; default: the first)\n"
                       "\n"
                       "example: zopgeo symbols list palette.xml --id alpine\n",
                       RunList};

const Subcommand kExport{"export", "FILE.xml [--id ID] [--output OUT.csv]", "write a symbol table as CSV",
                         "Writes the header row\n"
                         "  name,category,element,size,colorfg,colorbg,transp,dir,leng\n"
                         "and one row per symbol, to standard output or OUT.csv. Names with a comma,\n"
                         "a double quote or a line end are quoted, with doubled quotes inside.\n"
                         "  --id ID          the table with this identifier (default: the first)\n"
                         "  --output OUT.csv the file to write (default: - for standard output)\n"
                         "\n"
                         "example: zopgeo symbols export palette.xml --output palette.csv\n",
                         RunExport};

// The limits in this text (32767, 43 bytes) are written out rather than taken from MaxSymbolExtent
// or TSymbolName::Capacity, so a change to either needs this text changed too.
const Subcommand kImport{"import", "IN.csv|- OUT.xml [--id ID]", "make a symbol file from CSV",
                         "Reads rows of the columns that export writes (a first row of the column\n"
                         "names and blank lines are skipped; - reads standard input) and writes\n"
                         "OUT.xml with one symbol table. element is a kind name (Plus, Square,\n"
                         "Triangle, Circle, ArrowFrom, ArrowTo, CrossBox, Spade, Cross,\n"
                         "User-Defined; any letter case), size 0..32767, leng -32767..32767,\n"
                         "colours up to 8 hexadecimal digits, transp TRUE or FALSE, names at most\n"
                         "43 bytes of the code page. A bad row, or a name the code page\n"
                         "(ZOPGEO_CODEPAGE) cannot hold without --lossy, writes nothing. An existing\n"
                         "OUT.xml is replaced only after a complete write.\n"
                         "  --id ID   the table's identifier (default: symbols)\n"
                         "\n"
                         "example: zopgeo symbols import palette.csv palette.xml --id alpine\n",
                         RunImport};

// This order is the order of the help listing and the set of names RunSubcommand chooses among.
const Subcommand* const kSubcommands[] = {&kList, &kExport, &kImport};

void PrintSymbolsHelp() {
  std::cout << "usage: zopgeo symbols <subcommand> [arguments]\n\n"
               "A symbol file holds named landmark symbols (kind, size, colours, direction,\n"
               "arrow length, category) in tables identified by an id.\n\n"
               "subcommands:\n";
  // Names are padded to 12 columns so that the summaries line up.
  for (const Subcommand* s : kSubcommands) std::printf("  %-12s %s\n", s->name, s->summary);
  std::cout << "\n`zopgeo symbols <subcommand> --help` describes a subcommand.\n";
}

int RunSymbols(const Args& args) {
  return RunSubcommand("symbols", {std::begin(kSubcommands), std::end(kSubcommands)}, PrintSymbolsHelp, args);
}

// A static object built at start-up; its constructor appends the command to Commands().
const ZopCommandRegistration reg{{"symbols", "symbol tables of landmark symbols: list, export, import", RunSymbols}};

}  // namespace
}  // namespace zopgeo_tool::symbols
