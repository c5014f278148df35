// The symbol file's writer and reader.
#include "geomap/landmarks/symbolfile.h"

#include "geomap/calibration/calfile.h"
#include "geomap/calibration/tagscan.h"
#include "geomap/landmarks/attrscan.h"
#include "platform/io/textfile.h"
#include "support/math1.h"
#include "support/streams.h"

namespace Zop_geomap {

namespace {

// Indices into the shared tag list CalFileTags.
enum : int32_t {
  kTagEndGeomap = 1,
  kTagSymbolSection = 9,
  kTagEndSymbolSection = 10,
  kTagSymbol = 11,
  kTagEndOfInput = CalTagHighIx
};

}  // namespace

TSymbol DefaultSymbolRecord() {
  TSymbol s;
  s.Properties = TSymbolProperties{lmCross, 8, 0x000000, 0x0000FF, false, 90, 40};
  return s;
}

std::string SymbolElementLine(const TSymbol& symbol) {
  const TSymbolProperties& p = symbol.Properties;
  const auto kind = static_cast<size_t>(p.Kind);
  // A kind outside the enumeration (a record filled by hand) is written as
  // the cross it reads back as.
  const std::string_view element = kind < LMTypeNames.size() ? LMTypeNames[kind] : LMTypeNames[lmCross];
  std::string line = "<symbol";
  const auto attribute = [&line](std::string_view name, const std::string& value) {
    line += ' ';
    line += name;
    line += "=\"";
    line += value;
    line += '"';
  };
  attribute("element", std::string(element));
  attribute("name", EncodeAttributeText(symbol.Name.Str()));
  attribute("category", std::to_string(symbol.Category));
  attribute("colorfg", Zop_math1::Hex(p.FGColor, 8));
  attribute("colorbg", Zop_math1::Hex(p.BGColor, 8));
  attribute("size", std::to_string(p.Size));
  attribute("transp", BoolToKeyword(p.Transparent, 0));
  attribute("dir", std::to_string(p.Direction));
  attribute("leng", std::to_string(p.Length));
  line += " />";
  return line;
}

TSymbol SymbolFromAttributes(std::string_view attributes) {
  TSymbol s;
  TSymbolProperties& p = s.Properties;
  p.Kind = ElementAttribute(attributes);
  s.Name = TextAttribute(attributes, "name");
  s.Category = IntAttribute(attributes, "category");
  p.FGColor = HexAttribute(attributes, "colorfg");
  p.BGColor = HexAttribute(attributes, "colorbg");
  p.Size = ClampedIntAttribute(attributes, "size", 0, MaxSymbolExtent);
  p.Transparent = TrueAttribute(attributes, "transp");
  p.Direction = IntAttribute(attributes, "dir");
  p.Length = ClampedIntAttribute(attributes, "leng", -MaxSymbolExtent, MaxSymbolExtent);
  return s;
}

void WriteSymbolsToOpenXMLFile(Zop_platform::TTextFile& file, bool header, const std::string& dataID,
                               const TSymbol* symbols, int32_t count) {
  if (header) file.WriteLn(Zop_platform::XmlDeclaration(file.CodePage()));
  file.WriteLn();
  file.WriteLn(SymbolFileComment);
  file.WriteLn(SectionHeaderLine(SymbolSectionTag, dataID));
  for (int32_t k = 0; k < count; ++k) file.WriteLn(SymbolElementLine(symbols[k]));
  file.WriteLn("</lmsymbols>");
}

bool ReadSymbolsFromOpenXMLFile(Zop_platform::TTextFile& file, const std::string& dataID,
                                std::vector<TSymbol>& symbols) {
  if (!FindSectionHeader(file, SymbolSectionTag, dataID)) return false;
  // Read aside and handed over whole, so that an input/output error half-way
  // leaves the caller's table as it was.
  std::vector<TSymbol> read;
  std::string attributes, content;
  for (;;) {
    const int32_t tag =
        Zop_streams::ReadNextTagInTextFile(file, CalFileTags.data(), CalTagHighIx, attributes, content);
    if (tag == kTagSymbol) {
      read.push_back(SymbolFromAttributes(attributes));
      continue;
    }
    // The section ends at its closing tag, at the header of the next
    // section, at the end of a calibration or of the file.
    if (tag == kTagEndSymbolSection || tag == kTagSymbolSection || tag == kTagEndGeomap || tag == kTagEndOfInput)
      break;
  }
  symbols = std::move(read);
  return true;
}

}  // namespace Zop_geomap
