// Progress of an image being decoded or encoded row by row: psStarting at
// 0, psRunning at every further tenth of the rows, psEnding at 100.
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/progress.h"

namespace Zop_platform {

class TProgressReporter {
 public:
  TProgressReporter(const TProgressEvent& handler, void* sender, int32_t rows = 0)
      : FHandler(handler), FSender(sender), FRows(rows) {}

  void SetRows(int32_t rows) { FRows = rows; }
  void Start() { Report(psStarting, 0); }
  void Rows(int32_t done) {
    if (!FHandler || FRows <= 0) return;
    const int tenth = static_cast<int>(int64_t{done} * 10 / FRows);
    if (tenth > FLastTenth && done < FRows) {
      FLastTenth = tenth;
      Report(psRunning, static_cast<uint8_t>(tenth * 10));
    }
  }
  void End() { Report(psEnding, 100); }

 private:
  void Report(TProgressStage stage, uint8_t percent) {
    if (FHandler) FHandler(FSender, stage, percent, std::string());
  }

  const TProgressEvent& FHandler;
  void* FSender;
  int32_t FRows;
  int FLastTenth = 0;
};

}  // namespace Zop_platform
