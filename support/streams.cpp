#include "support/streams.h"

#include "platform/io/codepage.h"
#include "platform/io/streams.h"
#include "platform/io/textfile.h"
#include "support/stringl.h"

namespace Zop_streams {

namespace {

// Byte sources with one byte of look-ahead: Get and Peek give 0..255, or
// -1 at the end of the input.
class TTextFileSource {
 public:
  explicit TTextFileSource(Zop_platform::TTextFile& file) : FFile(file) {}
  int Get() {
    char c;
    return FFile.ReadChar(c) ? static_cast<unsigned char>(c) : -1;
  }
  int Peek() { return FFile.PeekChar(); }
  void Finish() {}

 private:
  Zop_platform::TTextFile& FFile;
};

// Reads the stream in blocks; Finish moves the stream back to the first
// byte not consumed.
class TStreamSource {
 public:
  explicit TStreamSource(Zop_platform::TStream& stream) : FStream(stream) {}
  int Get() { return (FPos < FLen || Fill()) ? static_cast<unsigned char>(FBuffer[FPos++]) : -1; }
  int Peek() { return (FPos < FLen || Fill()) ? static_cast<unsigned char>(FBuffer[FPos]) : -1; }
  void Finish() {
    if (FLen > FPos) FStream.Seek(FPos - FLen, Zop_platform::soCurrent);
    FPos = FLen = 0;
  }

 private:
  bool Fill() {
    FPos = 0;
    FLen = FStream.Read(FBuffer, sizeof FBuffer);
    if (FLen < 0) FLen = 0;
    return FLen > 0;
  }

  Zop_platform::TStream& FStream;
  char FBuffer[4096];
  int64_t FPos = 0;
  int64_t FLen = 0;
};

bool IsBlankOrLineEnd(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// After "<!--": consumes up to and including "-->".
template <typename Source>
void SkipCommentBody(Source& src) {
  int dashes = 0;
  for (int c = src.Get(); c >= 0; c = src.Get()) {
    if (c == '>' && dashes >= 2) return;
    dashes = c == '-' ? dashes + 1 : 0;
  }
}

// After the tag name: the rest of the tag up to its closing ">". Blanks
// read after a ">" that closes the tag from inside a stray double quote
// belong to the content and go to `contentStart`. False when the input ends
// inside the tag.
template <typename Source>
bool ReadTagRest(Source& src, std::string& raw, std::string& contentStart) {
  bool inQuote = false;
  for (int c = src.Get(); c >= 0; c = src.Get()) {
    if (c == '"') {
      inQuote = !inQuote;
    } else if (c == '>') {
      if (!inQuote) return true;
      std::string blanks;
      while (src.Peek() == ' ' || src.Peek() == '\t') blanks += static_cast<char>(src.Get());
      const int next = src.Peek();
      if (next < 0 || next == '\r' || next == '\n') {
        contentStart = blanks;
        return true;
      }
      raw += '>';
      raw += blanks;
      continue;
    } else if (IsBlankOrLineEnd(c)) {
      c = ' ';
    }
    raw += static_cast<char>(c);
  }
  return false;
}

// The attribute text: blanks around it and the "/" of an empty element
// removed.
std::string AttributeText(std::string_view raw) {
  const auto trim = [](std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string_view();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
  };
  std::string_view t = trim(raw);
  if (!t.empty() && t.back() == '/') t = trim(t.substr(0, t.size() - 1));
  return Zop_platform::Cp1252ToUtf8(t);
}

template <typename Source, typename Entry>
int32_t ReadNextTag(Source& src, const Entry* tags, int32_t highIx, std::string& attributes,
                    std::string& content) {
  attributes.clear();
  content.clear();
  if (tags == nullptr || highIx < 0) return highIx;
  std::string name, raw, contentStart;
  for (;;) {
    int c = src.Get();
    while (c >= 0 && c != '<') c = src.Get();
    if (c < 0) break;
    name.clear();
    if (src.Peek() == '!') {
      name += static_cast<char>(src.Get());
      if (src.Peek() == '-') {
        name += static_cast<char>(src.Get());
        if (src.Peek() == '-') {
          src.Get();
          SkipCommentBody(src);
          continue;
        }
      }
    }
    for (int p = src.Peek(); p >= 0 && !IsBlankOrLineEnd(p) && p != '>' && !(p == '/' && !name.empty());
         p = src.Peek())
      name += static_cast<char>(src.Get());
    raw.clear();
    contentStart.clear();
    if (!ReadTagRest(src, raw, contentStart)) break;
    int32_t ix = -1;
    for (int32_t i = 0; i <= highIx && ix < 0; ++i)
      if (Zop_stringl::SameTextAscii(name, std::string_view(tags[i]))) ix = i;
    if (ix < 0) continue;
    attributes = AttributeText(raw);
    std::string text = contentStart;
    for (int p = src.Peek(); p >= 0 && p != '<'; p = src.Peek()) {
      src.Get();
      if (p != '\r' && p != '\n') text += static_cast<char>(p);
    }
    content = Zop_platform::Cp1252ToUtf8(text);
    src.Finish();
    return ix;
  }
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
  std::string bytes = Zop_platform::Utf8ToCp1252(line);
  bytes += "\r\n";
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace Zop_streams
