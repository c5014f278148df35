#include "geo_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <iostream>
#include <stdexcept>

namespace zopgeo_tool {

namespace {

constexpr size_t kWriteSize = 1 << 20;  // output is passed on in pieces of about this size
constexpr size_t kReadSize = 1 << 20;   // and input read in pieces of this size

bool SameFile(int fd1, int fd2) {
  struct stat a, b;
  return fstat(fd1, &a) == 0 && fstat(fd2, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// The fields of a line, split as SplitFields splits them.
void SplitInto(std::string_view line, FieldList& fields) {
  fields.clear();
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    const bool end = i == line.size();
    if (end || line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r') {
      if (i > start) fields.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
}

}  // namespace

OutputBlock::OutputBlock()
    : terminal_(isatty(STDOUT_FILENO) != 0), sharedWithErrors_(SameFile(STDOUT_FILENO, STDERR_FILENO)) {
  text_.reserve(kWriteSize + kWriteSize / 2);
}

OutputBlock::~OutputBlock() {
  try {
    Flush();
  } catch (const std::exception&) {  // reported by the Flush that ended the run, if any
  }
}

void OutputBlock::EndOfBlock() {
  if (terminal_ || text_.size() >= kWriteSize) Flush();
}

void OutputBlock::Flush() {
  std::cout.flush();  // anything written through the stream before
  // Cleared whether or not the write succeeds, so that the destructor does
  // not try the same text again; the capacity stays for the next block.
  try {
    WriteAll(STDOUT_FILENO, text_.data(), text_.size());
  } catch (...) {
    text_.clear();
    throw;
  }
  text_.clear();
}

void OutputBlock::Message(const std::string& line) {
  if (sharedWithErrors_) Flush();
  std::cerr << line << '\n';
}

double ParseField(std::string_view text, const char* what) {
  // from_chars reads neither a leading + nor hexadecimal, and a zero,
  // subnormal or overflowing value needs strtod's ERANGE rule: all of those
  // take ParseDouble's way.
  double v = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, v);
  if (error == std::errc() && end == last && std::isnormal(v)) return v;
  try {
    return ParseDouble(std::string(text), what);
  } catch (const UsageError& e) {
    throw PointError(e.what());
  }
}

namespace {

__extension__ typedef unsigned __int128 u128;  // GCC and clang have it on every 64-bit target

// v with `decimals` digits after the point, rounded as printf's %.*f rounds
// (the exact binary value to the nearest, a tie to the even last digit),
// in integer arithmetic: v = m 2^e with m < 2^53, so v 10^d = m 10^d 2^e
// and m 10^d < 2^110 fits 128 bits. False when the result does not fit 64
// bits (19 digits), which the general to_chars then prints.
bool AppendFixedExact(std::string& out, double v, int decimals) {
  static constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                        1000000000, 10000000000, 100000000000, 1000000000000,
                                        10000000000000, 100000000000000, 1000000000000000,
                                        10000000000000000, 100000000000000000};
  if (decimals < 0 || decimals >= static_cast<int>(std::size(kPow10))) return false;
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0x7ff) return false;  // not finite
  int e = -1074;                        // a subnormal or zero
  if (biased != 0) m |= uint64_t{1} << 52, e = biased - 1075;
  const u128 scaled = static_cast<u128>(m) * kPow10[decimals];
  u128 q;
  if (e >= 0) {
    if (e > 11) return false;
    q = scaled << e;
  } else if (-e > 110) {
    q = 0;  // below half a unit of the last digit
  } else {
    const int shift = -e;
    q = scaled >> shift;
    const u128 rest = scaled & ((u128{1} << shift) - 1), half = u128{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1))) ++q;
  }
  if (q >> 64) return false;
  // The text is put together in place: sign, the digits (at least one
  // before the point, so zeros in front when q is short), the point.
  char text[48];
  char* p = text;
  if (bits >> 63) *p++ = '-';  // -0 too, as printf prints it
  char digits[24];
  const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(q)).ptr - digits);
  const int whole = n > decimals ? n - decimals : 0;  // digits before the point
  if (whole == 0) *p++ = '0';
  std::memcpy(p, digits, static_cast<size_t>(whole));
  p += whole;
  if (decimals > 0) {
    *p++ = '.';
    for (int z = n; z < decimals; ++z) *p++ = '0';
    std::memcpy(p, digits + whole, static_cast<size_t>(n - whole));
    p += n - whole;
  }
  out.append(text, p);
  return true;
}

}  // namespace

void AppendFixed(std::string& out, double v, int decimals) {
  if (!std::isfinite(v)) throw PointError("no finite result for this point: a coordinate is too large");
  if (AppendFixedExact(out, v, decimals)) return;
  char buf[400];  // the largest doubles have 309 digits before the point
  const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  out.append(buf, result.ptr);
}

int StreamPoints(const Args& args, const std::string& command, BlockConverter& converter, RecordFormat format) {
  std::vector<char> refused(BlockConverter::kBlockSize, 0);
  std::vector<std::string> messages(BlockConverter::kBlockSize);
  const auto refuse = [&](size_t slot, const std::string& message) {
    refused[slot] = 1;
    messages[slot] = message;
  };

  if (!args.empty()) {
    std::vector<std::string> words;
    for (const auto& a : args)
      for (auto& f : SplitFields(a)) words.push_back(std::move(f));
    const FieldList fields(words.begin(), words.end());
    converter.Read(0, fields);  // a PointError is reported by main: status 1
    converter.Convert(1, refused, refuse);
    if (refused[0]) throw PointError(messages[0]);
    std::string out;
    converter.Write(0, out);
    SeparateFields(out, 0, format);
    std::cout << out << "\n";
    return 0;
  }

  OutputBlock out;
  std::vector<long> lineNumber(BlockConverter::kBlockSize);
  size_t count = 0;
  int failed = 0;
  const auto runBlock = [&] {
    converter.Convert(count, refused, refuse);
    std::string& text = out.text();
    for (size_t slot = 0; slot < count; ++slot) {
      if (!refused[slot]) {
        const size_t mark = text.size();
        try {
          converter.Write(slot, text);
          SeparateFields(text, mark, format);
          text.push_back('\n');
          continue;
        } catch (const PointError& e) {
          text.resize(mark);
          messages[slot] = e.what();
        }
      }
      text += "ERROR\n";
      out.Message("zopgeo " + command + ": line " + std::to_string(lineNumber[slot]) + ": " + messages[slot]);
      ++failed;
    }
    count = 0;
    out.EndOfBlock();
  };

  long number = 0;
  FieldList fields;
  const auto takeLine = [&](std::string_view line) {
    ++number;
    SplitInto(line, fields);
    if (fields.empty() || fields[0][0] == '#') return;
    refused[count] = 0;
    lineNumber[count] = number;
    try {
      converter.Read(count, fields);
    } catch (const PointError& e) {
      refuse(count, e.what());
    }
    if (++count == BlockConverter::kBlockSize) runBlock();
  };

  // The buffer holds whole lines and the start of the next one; the fields
  // point into it, so every block is converted before the buffer moves on.
  std::vector<char> buffer(kReadSize);
  size_t have = 0;
  for (;;) {
    if (have == buffer.size()) buffer.resize(buffer.size() * 2);  // a line longer than the buffer
    const ssize_t n = ::read(STDIN_FILENO, buffer.data() + have, buffer.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("cannot read standard input: ") + std::strerror(errno));
    }
    if (n == 0) break;
    const char* fresh = buffer.data() + have;
    have += static_cast<size_t>(n);
    const void* lastEnd = memrchr(fresh, '\n', static_cast<size_t>(n));
    if (!lastEnd) continue;
    const size_t whole = static_cast<size_t>(static_cast<const char*>(lastEnd) - buffer.data()) + 1;
    for (size_t start = 0; start < whole;) {
      const size_t stop = static_cast<size_t>(
          static_cast<const char*>(std::memchr(buffer.data() + start, '\n', whole - start)) - buffer.data());
      takeLine(std::string_view(buffer.data() + start, stop - start));
      start = stop + 1;
    }
    runBlock();
    std::memmove(buffer.data(), buffer.data() + whole, have - whole);
    have -= whole;
  }
  if (have > 0) takeLine(std::string_view(buffer.data(), have));  // a last line without its line end
  runBlock();
  out.Flush();
  return failed ? 1 : 0;
}

}  // namespace zopgeo_tool
