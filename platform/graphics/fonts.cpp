// Font lookup (fontconfig) and glyph rendering (FreeType) with caches, so
// that repeated text output costs a table look-up per character.
#include "platform/graphics/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zop_platform::detail {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kItalicShear = 0.2;  // slant of synthetic italics

struct FaceFile {
  std::string Path;
  int Index = 0;
  bool IsBold = false;
  bool IsItalic = false;
  bool operator<(const FaceFile& o) const { return std::tie(Path, Index) < std::tie(o.Path, o.Index); }
};

// A fontconfig pattern for the family (empty: none) before sans-serif in
// the style, with the configuration's substitutions; nullptr when out of
// memory.
FcPattern* StylePattern(const std::string& family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// The file and style of a face fontconfig found; an empty path without a file.
FaceFile FaceOf(FcPattern* font) {
  FaceFile result;
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return result;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  result.Path = reinterpret_cast<const char*>(file);
  result.Index = index;
  result.IsBold = weight >= FC_WEIGHT_DEMIBOLD;
  result.IsItalic = slant != FC_SLANT_ROMAN;
  return result;
}

// Fontconfig picks the closest installed face; a name it does not know
// gets the configured default, the sans-serif family.
FaceFile Resolve(const std::string& name, bool bold, bool italic) {
  FaceFile result;
  FcPattern* pattern = StylePattern(name, bold, italic);
  if (!pattern) return result;
  FcResult res = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &res)) {
    result = FaceOf(match);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return result;
}

// A face that holds the character, for text in a script the chosen face
// lacks: fontconfig's list of faces ordered by closeness to the sans-serif
// family in that style, the first whose character set holds it. An empty
// path when no installed face does.
FaceFile ResolveForCharacter(char32_t ch, bool bold, bool italic) {
  FaceFile result;
  FcPattern* pattern = StylePattern("", bold, italic);
  if (!pattern) return result;
  FcResult res = FcResultNoMatch;
  if (FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &res)) {
    for (int i = 0; i < set->nfont && result.Path.empty(); ++i) {
      FcCharSet* has = nullptr;
      if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, ch))
        result = FaceOf(set->fonts[i]);
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(pattern);
  return result;
}

// When fontconfig offers nothing usable (no configuration, no fonts in its
// view), the usual font directories are searched directly: the first face
// FreeType can scale, plain sans faces first (DejaVu Sans, Liberation Sans,
// Noto Sans, ...), then any other; the order is fixed by the path so that
// the choice does not change between runs.
std::vector<std::string> FallbackCandidates() {
  namespace fs = std::filesystem;
  std::vector<std::string> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* home = std::getenv("HOME"); home && *home) {
    roots.push_back(std::string(home) + "/.local/share/fonts");
    roots.push_back(std::string(home) + "/.fonts");
  }
  constexpr size_t kMaxEntries = 20000;  // bounds the walk over a huge font tree
  size_t seen = 0;
  std::vector<std::pair<int, std::string>> found;
  for (const std::string& root : roots) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end && seen < kMaxEntries; it.increment(ec), ++seen) {
      if (!it->is_regular_file(ec)) continue;
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext != ".ttf" && ext != ".otf" && ext != ".ttc") continue;
      const std::string stem = it->path().stem().string();
      const auto has = [&](const char* part) { return stem.find(part) != std::string::npos; };
      int rank = has("Sans") ? 0 : 2;
      if (has("Mono") || has("Bold") || has("Italic") || has("Oblique") || has("Condensed") || has("Light"))
        ++rank;
      found.emplace_back(rank, it->path().string());
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [rank, path] : found) paths.push_back(std::move(path));
  return paths;
}

class Library {
 public:
  Library() {
    if (FT_Init_FreeType(&FLib) != 0) FLib = nullptr;
    FFontconfig = FcInit();
  }
  ~Library() {
    FInstances.clear();
    for (auto& [file, face] : FFaces)
      if (face) FT_Done_Face(face);
    if (FLib) FT_Done_FreeType(FLib);
    if (FFontconfig) FcFini();  // releases fontconfig's configuration and caches
  }
  FT_Library Handle() const { return FLib; }

  FT_Face Face(const FaceFile& f) {
    auto it = FFaces.find(f);
    if (it != FFaces.end()) return it->second;
    FT_Face face = nullptr;
    if (FLib && FT_New_Face(FLib, f.Path.c_str(), f.Index, &face) != 0) face = nullptr;
    if (face && !FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      face = nullptr;
    }
    FFaces.emplace(f, face);
    return face;
  }

  // The face for a name: fontconfig's choice when FreeType can use it,
  // else the directory fallback (plain; styles are then synthesised).
  FaceFile Usable(const std::string& name, bool bold, bool italic) {
    FaceFile file = Resolve(name, bold, italic);
    if (!file.Path.empty() && Face(file)) return file;
    if (!FFallbackSearched) {
      FFallbackSearched = true;
      for (const std::string& path : FallbackCandidates()) {
        FaceFile candidate;
        candidate.Path = path;
        if (Face(candidate)) {
          FFallback = candidate;
          break;
        }
      }
    }
    return FFallback;
  }

  // The face that draws a character the chosen face lacks: a face found
  // before when it holds the character, else fontconfig's choice.
  FaceFile ForCharacter(char32_t ch, bool bold, bool italic) {
    const uint64_t key = (uint64_t{ch} << 2) | (bold ? 2u : 0u) | (italic ? 1u : 0u);
    if (auto it = FByCharacter.find(key); it != FByCharacter.end()) return it->second;
    FaceFile found;
    for (const FaceFile& f : FCharacterFaces)
      if (f.IsBold == bold && f.IsItalic == italic && FT_Get_Char_Index(Face(f), ch) != 0) {
        found = f;
        break;
      }
    if (found.Path.empty()) {
      found = ResolveForCharacter(ch, bold, italic);
      if (!found.Path.empty() && (!Face(found) || FT_Get_Char_Index(Face(found), ch) == 0)) found = FaceFile{};
      if (!found.Path.empty()) {
        FaceFile styled = found;
        styled.IsBold = bold;  // filed under the style asked for
        styled.IsItalic = italic;
        FCharacterFaces.push_back(styled);
      }
    }
    FByCharacter.emplace(key, found);
    return found;
  }

  std::map<std::tuple<std::string, bool, bool>, FaceFile> FResolved;
  std::map<std::tuple<std::string, bool, bool, int32_t>, std::unique_ptr<FontInstance>> FInstances;

 private:
  FT_Library FLib = nullptr;
  bool FFontconfig = false;
  std::map<FaceFile, FT_Face> FFaces;
  bool FFallbackSearched = false;
  FaceFile FFallback;  // empty path when no font was found at all
  std::unordered_map<uint64_t, FaceFile> FByCharacter;  // empty path: no face has it
  std::vector<FaceFile> FCharacterFaces;
};

Library& Lib() {
  static Library lib;
  return lib;
}

class FreeTypeInstance final : public FontInstance {
 public:
  FreeTypeInstance(FT_Face face, int32_t emPixels, bool bold, bool italic, bool synthBold, bool synthItalic)
      : FFace(face), FEmPixels(emPixels), FBold(bold), FItalic(italic), FSynthBold(synthBold),
        FSynthItalic(synthItalic) {
    FT_New_Size(face, &FSize);
    FT_Activate_Size(FSize);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels));
    const FT_Size_Metrics& m = face->size->metrics;
    FAscent = static_cast<int32_t>((m.ascender + 63) >> 6);
    FDescent = static_cast<int32_t>((-m.descender + 63) >> 6);
    const double scale = static_cast<double>(m.y_scale) / 65536.0 / 64.0;  // font units to pixels
    FThickness = std::max(1, static_cast<int32_t>(std::lround(face->underline_thickness * scale)));
    FUnderline = std::max(1, static_cast<int32_t>(std::lround(-face->underline_position * scale)));
    FStrike = std::max(1, static_cast<int32_t>(std::lround(FAscent * 0.3)));
    FBoldStrength = FSynthBold ? std::max<FT_Pos>(32, static_cast<FT_Pos>(emPixels) * 64 / 24) : 0;
  }
  ~FreeTypeInstance() override {
    if (FSize) FT_Done_Size(FSize);
    for (auto& [face, size] : FFallbackSizes)
      if (size) FT_Done_Size(size);
  }

  int32_t Ascent() const override { return FAscent; }
  int32_t Descent() const override { return FDescent; }
  int32_t UnderlineOffset() const override { return FUnderline; }
  int32_t StrikeOutOffset() const override { return FStrike; }
  int32_t LineThickness() const override { return FThickness; }
  size_t CachedGlyphBytes() const override { return FGlyphBytes; }

  int32_t Advance(char32_t ch) override {
    auto it = FAdvances.find(ch);
    if (it != FAdvances.end()) return it->second;
    int32_t adv = 0;
    const TSource src = SourceFor(ch);
    FT_Activate_Size(src.Size);
    FT_Set_Transform(src.Face, nullptr, nullptr);
    if (FT_Load_Glyph(src.Face, src.Index, FT_LOAD_DEFAULT) == 0)
      adv = static_cast<int32_t>((src.Face->glyph->advance.x + FBoldStrength + 32) >> 6);
    FAdvances.emplace(ch, adv);
    return adv;
  }

  const GlyphImage& Glyph(char32_t ch, int32_t tenths, bool aliased) override {
    tenths = ((tenths % 3600) + 3600) % 3600;
    const uint64_t key = (uint64_t{ch} << 16) | (static_cast<uint64_t>(tenths) << 1) | (aliased ? 1u : 0u);
    auto it = FGlyphs.find(key);
    if (it != FGlyphs.end()) return it->second;
    GlyphImage img;  // stays empty when the character cannot be rendered
    const TSource src = SourceFor(ch);
    FT_Face face = src.Face;
    FT_Activate_Size(src.Size);
    const bool transformed = tenths != 0 || FSynthItalic;
    if (transformed) {
      const double a = tenths * kPi / 1800.0, c = std::cos(a), s = std::sin(a);
      const double shear = FSynthItalic ? kItalicShear : 0.0;
      // Rotation after shear, in font coordinates (y up).
      FT_Matrix m;
      m.xx = static_cast<FT_Fixed>(std::lround(c * 65536));
      m.xy = static_cast<FT_Fixed>(std::lround((shear * c - s) * 65536));
      m.yx = static_cast<FT_Fixed>(std::lround(s * 65536));
      m.yy = static_cast<FT_Fixed>(std::lround((shear * s + c) * 65536));
      FT_Set_Transform(face, &m, nullptr);
    } else {
      FT_Set_Transform(face, nullptr, nullptr);
    }
    FT_Int32 flags = transformed ? FT_LOAD_NO_HINTING : FT_LOAD_DEFAULT;
    if (aliased) flags |= FT_LOAD_TARGET_MONO;
    const bool loaded = FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), flags | FT_LOAD_NO_BITMAP) == 0;
    FT_Set_Transform(face, nullptr, nullptr);
    if (!loaded) return Store(key, std::move(img));
    FT_GlyphSlot slot = face->glyph;
    if (FSynthBold && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, FBoldStrength);
    if (FT_Render_Glyph(slot, aliased ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return Store(key, std::move(img));
    const FT_Bitmap& bm = slot->bitmap;
    img.Left = slot->bitmap_left;
    img.Top = slot->bitmap_top;
    img.Width = static_cast<int32_t>(bm.width);
    img.Height = static_cast<int32_t>(bm.rows);
    img.Coverage.assign(static_cast<size_t>(img.Width) * static_cast<size_t>(img.Height), 0);
    for (int32_t r = 0; r < img.Height; ++r) {
      const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
      uint8_t* dst = img.Coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(img.Width);
      for (int32_t c = 0; c < img.Width; ++c) {
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
          dst[c] = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
        else
          dst[c] = src[c];
      }
    }
    return Store(key, std::move(img));
  }

 private:
  // Where a character's glyph comes from: the chosen face, or for a
  // character it lacks a face that has it, at the same pixel size.
  struct TSource {
    FT_Face Face;
    FT_Size Size;
    FT_UInt Index;
  };
  TSource SourceFor(char32_t ch) {
    if (auto it = FSources.find(ch); it != FSources.end()) return it->second;
    TSource src{FFace, FSize, FT_Get_Char_Index(FFace, ch)};
    if (src.Index == 0 && ch >= 0x80) {
      const FaceFile file = Lib().ForCharacter(ch, FBold, FItalic);
      if (FT_Face other = file.Path.empty() ? nullptr : Lib().Face(file)) {
        FT_Size& size = FFallbackSizes[other];
        if (!size && FT_New_Size(other, &size) == 0) {
          FT_Activate_Size(size);
          FT_Set_Pixel_Sizes(other, 0, static_cast<FT_UInt>(FEmPixels));
        }
        if (size) src = TSource{other, size, FT_Get_Char_Index(other, ch)};
      }
    }
    return FSources.emplace(ch, src).first->second;
  }

  // Caches a glyph, first restarting the cache when it would pass its bounds.
  const GlyphImage& Store(uint64_t key, GlyphImage&& img) {
    const size_t bytes = img.Coverage.size();
    if (FGlyphs.size() >= kMaxGlyphsPerInstance || FGlyphBytes + bytes > kMaxGlyphBytesPerInstance) {
      FGlyphs.clear();
      FGlyphBytes = 0;
    }
    FGlyphBytes += bytes;
    return FGlyphs.emplace(key, std::move(img)).first->second;
  }

  FT_Face FFace;
  FT_Size FSize = nullptr;
  int32_t FEmPixels;
  bool FBold, FItalic;
  bool FSynthBold, FSynthItalic;
  std::unordered_map<FT_Face, FT_Size> FFallbackSizes;
  std::unordered_map<char32_t, TSource> FSources;
  FT_Pos FBoldStrength = 0;
  int32_t FAscent = 0, FDescent = 0, FThickness = 1, FUnderline = 1, FStrike = 1;
  std::unordered_map<char32_t, int32_t> FAdvances;
  std::unordered_map<uint64_t, GlyphImage> FGlyphs;
  size_t FGlyphBytes = 0;
};

}  // namespace

std::mutex& FontLock() {
  static std::mutex m;
  return m;
}

FontInstance* FindFont(const FontRequest& request) {
  Library& lib = Lib();
  if (!lib.Handle()) return nullptr;
  const int32_t em = std::clamp(request.EmPixels, 1, 2000);
  const auto instKey = std::make_tuple(request.Name, request.Bold, request.Italic, em);
  auto it = lib.FInstances.find(instKey);
  if (it != lib.FInstances.end()) return it->second.get();

  const auto nameKey = std::make_tuple(request.Name, request.Bold, request.Italic);
  auto rit = lib.FResolved.find(nameKey);
  if (rit == lib.FResolved.end()) rit = lib.FResolved.emplace(nameKey, lib.Usable(request.Name, request.Bold, request.Italic)).first;
  const FaceFile& file = rit->second;
  FT_Face face = file.Path.empty() ? nullptr : lib.Face(file);
  if (lib.FInstances.size() >= kMaxFontInstances) lib.FInstances.clear();
  std::unique_ptr<FontInstance> inst;
  if (face)
    inst = std::make_unique<FreeTypeInstance>(face, em, request.Bold, request.Italic, request.Bold && !file.IsBold,
                                              request.Italic && !file.IsItalic);
  FontInstance* raw = inst.get();
  lib.FInstances.emplace(instKey, std::move(inst));
  return raw;
}

FontCacheUsage CurrentFontCacheUsage() {
  std::lock_guard<std::mutex> lock(FontLock());
  FontCacheUsage usage;
  for (const auto& [key, inst] : Lib().FInstances) {
    ++usage.Instances;
    if (inst) usage.GlyphBytes += inst->CachedGlyphBytes();
  }
  return usage;
}

std::string FontFileFor(const std::string& name) {
  std::lock_guard<std::mutex> lock(FontLock());
  return Lib().Usable(name, false, false).Path;
}

std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((s[i + static_cast<size_t>(k)] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i + static_cast<size_t>(k)] & 0x3F);
    }
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

}  // namespace Zop_platform::detail
