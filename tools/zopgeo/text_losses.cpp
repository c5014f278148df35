/*
 * Decides whether text that the system code page cannot hold whole may be written. A file-wide
 * flag, set by --lossy, turns refusal off. RefuseLostLetters either checks given UTF-8 texts up
 * front or reads the library's running loss tally, and both paths go through Refuse.
 * NoteLostLetters reports the same tally on standard error after a command. CheckChosenCodePage
 * validates the ZOPGEO_CODEPAGE variable by itself.
 */
#include "text_losses.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "cli.h"
#include "platform/io/codepage.h"

namespace zopgeo_tool {
namespace {

// Once set, this stays set for the rest of the run.
bool gLossy = false;

void Refuse(int64_t texts, const std::string& first) {
  // There is no error when nothing would be lost or when --lossy was given. The message converts
  // the first text so the user sees what would be stored.
  if (texts == 0 || gLossy) return;
  const Zop_platform::TCodePage page = Zop_platform::SystemCodePage();
  throw std::runtime_error(
      std::to_string(texts) + (texts == 1 ? " text" : " texts") + " would lose letters in the code page " +
      Zop_platform::CodePageName(page) + ", the first \"" + first + "\" (stored as \"" +
      Zop_platform::Utf8ToCodePage(first, page) +
      "\"); nothing was written. Choose a code page that holds them (ZOPGEO_CODEPAGE=utf-8) or "
      "pass --lossy to store '?' in their place");
}

}  // namespace

// The OR keeps an earlier --lossy in force even if a later call finds no flag.
void TakeLossyFlag(Args& args) { gLossy = TakeFlag(args, "lossy") || gLossy; }

bool LossyTextAllowed() { return gLossy; }

void RefuseLostLetters(const std::vector<std::string>& utf8Texts) {
  const Zop_platform::TCodePage page = Zop_platform::SystemCodePage();
  int64_t texts = 0;
  const std::string* first = nullptr;
  for (const std::string& t : utf8Texts)
    if (!Zop_platform::CodePageHolds(t, page) && texts++ == 0) first = &t;
  // When nothing failed, first stays null; the empty string passed then goes unused, because
  // Refuse returns when texts is 0.
  Refuse(texts, first != nullptr ? *first : std::string());
}

void RefuseLostLetters() {
  const Zop_platform::TTextLosses& losses = Zop_platform::TextLosses();
  Refuse(losses.Texts, losses.FirstExample);
}

void NoteLostLetters(const std::string& who) {
  const Zop_platform::TTextLosses& losses = Zop_platform::TextLosses();
  if (losses.Texts == 0) return;
  const Zop_platform::TCodePage page = Zop_platform::SystemCodePage();
  // Standard output is flushed first so the note follows output already written when both streams
  // share a terminal.
  std::cout.flush();
  std::cerr << who << ": note: " << losses.Texts << (losses.Texts == 1 ? " text" : " texts")
            << " lost letters in the code page " << Zop_platform::CodePageName(page) << ", the first \""
            << losses.FirstExample << "\" (as \"" << Zop_platform::Utf8ToCodePage(losses.FirstExample, page)
            << "\"); ZOPGEO_CODEPAGE=utf-8 keeps every letter\n";
}

void CheckChosenCodePage() {
  const char* env = std::getenv("ZOPGEO_CODEPAGE");
  // An unset or empty variable is accepted; only a non-empty name the library cannot resolve is an
  // error.
  if (env == nullptr || *env == '\0' || Zop_platform::CodePageByName(env)) return;
  throw UsageError(std::string("ZOPGEO_CODEPAGE=") + env +
                   " names no code page: expected 1250 ... 1258 or utf-8");
}

}  // namespace zopgeo_tool
