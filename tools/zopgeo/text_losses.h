// Texts the system code page cannot hold whole. A command that stores text
// (a landmark file, database names, symbol names, a calibration caption)
// refuses, before it writes anything, when a text would lose letters:
// "--lossy" anywhere on the command line stores them with '?' instead.
#pragma once

#include <string>
#include <vector>

#include "command.h"

namespace zopgeo_tool {

// Takes "--lossy" out of the arguments (main does, for every command).
void TakeLossyFlag(Args& args);
bool LossyTextAllowed();

// Unless --lossy was given: a std::runtime_error (exit status 1) saying how
// many texts would lose letters, with the first of them, when any of
// `utf8Texts` does ...
void RefuseLostLetters(const std::vector<std::string>& utf8Texts);
// ... or when a conversion since the last Zop_platform::ResetTextLosses did.
void RefuseLostLetters();

// After a command: when texts lost letters (read from a file in another
// page, or stored under --lossy), a note on standard error saying how many
// and the first, so that nothing is lost without a word.
void NoteLostLetters(const std::string& who);

// The ZOPGEO_CODEPAGE check: a name the library does not know is a
// UsageError rather than a silent Windows-1252.
void CheckChosenCodePage();

}  // namespace zopgeo_tool
