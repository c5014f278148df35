#include "support/streams.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/io/asciirun.h"
#include "platform/io/codepage.h"
#include "platform/io/streams.h"
#include "platform/io/textfile.h"
#include "support/stringl.h"

namespace Zop_streams {

namespace {

// Byte sources read in blocks: Window gives the bytes at hand (empty at the
// end of the input), Consume takes n of them; Get and Peek give one byte
// (0..255) or -1 at the end.
class TTextFileSource {
 public:
  explicit TTextFileSource(Zop_platform::TTextFile& file) : FFile(file) {}
  std::string_view Window() { return FFile.Window(); }
  void Consume(size_t n) { FFile.Consume(n); }
  void Finish() {}
  Zop_platform::TCodePage CodePage() const { return FFile.CodePage(); }

 private:
  Zop_platform::TTextFile& FFile;
};

// Finish moves the stream back to the first byte not consumed. Each call of
// the reader reads anew, so the blocks stay small.
class TStreamSource {
 public:
  explicit TStreamSource(Zop_platform::TStream& stream) : FStream(stream), FBuffer(new char[kBlock]) {}
  std::string_view Window() {
    if (FPos == FLen) {
      FPos = 0;
      FLen = std::max<int64_t>(FStream.Read(FBuffer.get(), kBlock), 0);
    }
    return std::string_view(FBuffer.get() + FPos, static_cast<size_t>(FLen - FPos));
  }
  void Consume(size_t n) { FPos += std::min<int64_t>(static_cast<int64_t>(n), FLen - FPos); }
  void Finish() {
    if (FLen > FPos) FStream.Seek(FPos - FLen, Zop_platform::soCurrent);
    FPos = FLen = 0;
  }
  Zop_platform::TCodePage CodePage() const { return Zop_platform::SystemCodePage(); }

 private:
  static constexpr int64_t kBlock = 4096;
  Zop_platform::TStream& FStream;
  std::unique_ptr<char[]> FBuffer;
  int64_t FPos = 0;
  int64_t FLen = 0;
};

template <typename Source>
int Peek(Source& src) {
  const std::string_view w = src.Window();
  return w.empty() ? -1 : static_cast<unsigned char>(w[0]);
}

template <typename Source>
int Get(Source& src) {
  const int c = Peek(src);
  if (c >= 0) src.Consume(1);
  return c;
}

bool IsBlankOrLineEnd(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t Find(std::string_view w, char c, size_t from) {
  if (from >= w.size()) return std::string_view::npos;
  const void* p = std::memchr(w.data() + from, c, w.size() - from);
  return p ? static_cast<size_t>(static_cast<const char*>(p) - w.data()) : std::string_view::npos;
}

// Tabs and line ends inside a tag become blanks, so that a tag may span
// lines.
void LineEndsToBlanks(std::string& text, size_t from) {
  char* const begin = text.data() + from;
  const size_t size = text.size() - from;
  for (const char c : {'\t', '\r', '\n'})
    for (char* p = static_cast<char*>(std::memchr(begin, c, size)); p != nullptr;
         p = static_cast<char*>(std::memchr(p, c, size - static_cast<size_t>(p - begin))))
      *p = ' ';
}

// Appends content without its line ends.
void AppendWithoutLineEnds(std::string& out, std::string_view chunk) {
  for (size_t i = 0; i < chunk.size();) {
    size_t j = i;
    while (j < chunk.size() && chunk[j] != '\r' && chunk[j] != '\n') ++j;
    out.append(chunk.substr(i, j - i));
    i = j + 1;
  }
}

// Consumes up to and including the next '<'; false at the end of the input.
template <typename Source>
bool SkipToTag(Source& src) {
  for (std::string_view w = src.Window(); !w.empty(); w = src.Window()) {
    const size_t lt = Find(w, '<', 0);
    if (lt != std::string_view::npos) {
      src.Consume(lt + 1);
      return true;
    }
    src.Consume(w.size());
  }
  return false;
}

// After "<!--": consumes up to and including "-->".
template <typename Source>
void SkipCommentBody(Source& src) {
  int dashes = 0;  // '-' just before the window
  for (std::string_view w = src.Window(); !w.empty(); w = src.Window()) {
    for (size_t gt = Find(w, '>', 0); gt != std::string_view::npos; gt = Find(w, '>', gt + 1)) {
      size_t run = 0;
      while (run < gt && w[gt - 1 - run] == '-') ++run;
      if (run >= 2 || (run == gt && dashes + static_cast<int>(run) >= 2)) {
        src.Consume(gt + 1);
        return;
      }
    }
    size_t tail = 0;
    while (tail < w.size() && w[w.size() - 1 - tail] == '-') ++tail;
    dashes = tail == w.size() ? dashes + static_cast<int>(tail) : static_cast<int>(tail);
    src.Consume(w.size());
  }
}

// After the tag name: the rest of the tag up to its closing ">". Blanks
// read after a ">" that closes the tag from inside a stray double quote
// belong to the content and go to `contentStart`. False when the input ends
// inside the tag.
template <typename Source>
bool ReadTagRest(Source& src, std::string& raw, std::string& contentStart) {
  bool inQuote = false;
  size_t converted = 0;  // raw up to here has its line ends as blanks
  const auto convert = [&] {
    LineEndsToBlanks(raw, converted);
    converted = raw.size();
  };
  for (std::string_view w = src.Window(); !w.empty(); w = src.Window()) {
    // The usual tag: its quotes pair up before the first '>', which ends it.
    if (const size_t end = Find(w, '>', 0); end != std::string_view::npos) {
      const bool quoted = (std::count(w.data(), w.data() + end, '"') % 2 == 1) != inQuote;
      if (!quoted) {
        raw.append(w.substr(0, end));
        src.Consume(end + 1);
        convert();
        return true;
      }
    }
    // The next double quote and the next '>' of the window, each searched
    // for again only once passed.
    size_t i = 0, quote = Find(w, '"', 0), gt = Find(w, '>', 0);
    for (;;) {
      const size_t stop = std::min(quote, gt);
      if (stop == std::string_view::npos) {
        raw.append(w.substr(i));
        src.Consume(w.size());
        break;
      }
      raw.append(w.substr(i, stop - i));
      i = stop + 1;
      if (stop == quote) {
        inQuote = !inQuote;
        raw += '"';
        quote = Find(w, '"', i);
        continue;
      }
      src.Consume(i);
      convert();
      if (!inQuote) return true;
      // A '>' inside a quoted value closes the tag only when nothing but
      // blanks follows it on its line.
      std::string blanks;
      for (int p = Peek(src); p == ' ' || p == '\t'; p = Peek(src)) blanks += static_cast<char>(Get(src));
      const int next = Peek(src);
      if (next < 0 || next == '\r' || next == '\n') {
        contentStart = blanks;
        return true;
      }
      raw += '>';
      raw += blanks;  // kept as read
      converted = raw.size();
      break;  // the window moved: take it anew
    }
  }
  return false;
}

// The attribute text in place: blanks around it and the "/" of an empty
// element removed, then converted to UTF-8 where it holds anything but
// ASCII (the usual attribute text needs no conversion and no copy).
void MakeAttributeText(std::string& raw, Zop_platform::TCodePage page) {
  const auto trim = [&raw] {
    raw.erase(raw.find_last_not_of(' ') + 1);  // npos + 1 == 0: all blanks go
    raw.erase(0, std::min(raw.find_first_not_of(' '), raw.size()));
  };
  trim();
  if (!raw.empty() && raw.back() == '/') {
    raw.pop_back();
    trim();
  }
  if (!Zop_platform::IsAscii(raw)) raw = Zop_platform::CodePageToUtf8(raw, page);
}

template <typename Source, typename Entry>
int32_t ReadNextTag(Source& src, const Entry* tags, int32_t highIx, std::string& attributes,
                    std::string& content) {
  attributes.clear();
  content.clear();
  if (tags == nullptr || highIx < 0) return highIx;
  // The raw text of each tag is read into `attributes`, whose storage the
  // caller keeps from one tag to the next.
  std::string& raw = attributes;
  std::string name, contentStart;
  while (SkipToTag(src)) {
    name.clear();
    if (Peek(src) == '!') {
      name += static_cast<char>(Get(src));
      if (Peek(src) == '-') {
        name += static_cast<char>(Get(src));
        if (Peek(src) == '-') {
          Get(src);
          SkipCommentBody(src);
          continue;
        }
      }
    }
    // The name runs to a blank, a line end, '>' or a '/' after its first character.
    for (std::string_view w = src.Window(); !w.empty(); w = src.Window()) {
      size_t k = 0;
      while (k < w.size() && !IsBlankOrLineEnd(w[k]) && w[k] != '>' && !(w[k] == '/' && name.size() + k > 0)) ++k;
      name.append(w.substr(0, k));
      src.Consume(k);
      if (k < w.size()) break;
    }
    raw.clear();
    contentStart.clear();
    if (!ReadTagRest(src, raw, contentStart)) break;
    int32_t ix = -1;
    for (int32_t i = 0; i <= highIx && ix < 0; ++i)
      if (Zop_stringl::SameTextAscii(name, std::string_view(tags[i]))) ix = i;
    if (ix < 0) continue;
    // Only the texts of a tag asked for are converted.
    MakeAttributeText(raw, src.CodePage());
    std::string text = contentStart;
    for (std::string_view w = src.Window(); !w.empty(); w = src.Window()) {
      const size_t lt = Find(w, '<', 0);
      AppendWithoutLineEnds(text, w.substr(0, lt));
      if (lt != std::string_view::npos) {
        src.Consume(lt);
        break;
      }
      src.Consume(w.size());
    }
    content = Zop_platform::CodePageToUtf8(text, src.CodePage());
    src.Finish();
    return ix;
  }
  raw.clear();
  src.Finish();
  return highIx;
}

}  // namespace

int32_t ReadNextTagInTextFile(Zop_platform::TTextFile& file, const std::string_view* tags, int32_t highIx,
                              std::string& attributes, std::string& content) {
  TTextFileSource src(file);
  return ReadNextTag(src, tags, highIx, attributes, content);
}
int32_t ReadNextTagInTextFile(Zop_platform::TTextFile& file, const std::string* tags, int32_t highIx,
                              std::string& attributes, std::string& content) {
  TTextFileSource src(file);
  return ReadNextTag(src, tags, highIx, attributes, content);
}
int32_t ReadNextTagInTextFile(Zop_platform::TTextFile& file, const char* const* tags, int32_t highIx,
                              std::string& attributes, std::string& content) {
  TTextFileSource src(file);
  return ReadNextTag(src, tags, highIx, attributes, content);
}

int32_t ReadNextTagInStream(Zop_platform::TStream& stream, const std::string_view* tags, int32_t highIx,
                            std::string& attributes, std::string& content) {
  TStreamSource src(stream);
  return ReadNextTag(src, tags, highIx, attributes, content);
}
int32_t ReadNextTagInStream(Zop_platform::TStream& stream, const std::string* tags, int32_t highIx,
                            std::string& attributes, std::string& content) {
  TStreamSource src(stream);
  return ReadNextTag(src, tags, highIx, attributes, content);
}
int32_t ReadNextTagInStream(Zop_platform::TStream& stream, const char* const* tags, int32_t highIx,
                            std::string& attributes, std::string& content) {
  TStreamSource src(stream);
  return ReadNextTag(src, tags, highIx, attributes, content);
}

void WriteLnStream(Zop_platform::TStream& stream, std::string_view line) {
  std::string bytes = Zop_platform::Utf8ToSystem(line);
  bytes += "\r\n";
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace Zop_streams
