// TGeoDB: the blocks of the data file: polygons and BLOBs, written and read.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "geodb/geodb.h"
#include "geodb/storage.h"
#include "platform/io/errors.h"
#include "platform/io/fileutil.h"
#include "platform/io/streams.h"
#include "support/stringl.h"

namespace Zop_geodb {

using Zop_platform::EInOutError;
using Zop_platform::TFileHandle;

namespace {

// Payloads move in pieces of this size through one buffer.
constexpr int64_t kPieceSize = 16384;
constexpr size_t kPointsPerPiece = kPieceSize / GDB_POINTSIZE;

// Names the file a BLOB is read from for the length of one operation.
class TSourceFileScope {
 public:
  TSourceFileScope(std::string& slot, const std::string& fileName) : FSlot(slot) { FSlot = fileName; }
  ~TSourceFileScope() { FSlot.clear(); }
  TSourceFileScope(const TSourceFileScope&) = delete;
  TSourceFileScope& operator=(const TSourceFileScope&) = delete;

 private:
  std::string& FSlot;
};

}  // namespace

// ---- Writing ----------------------------------------------------------------------------

void TGeoDB::WriteBlock(TgdbData& Rec, const TgdbPolygon& Polygon, bool ClosedLine, const TMetaInfo& MInfo,
                        const void* PBLOBData, int32_t SizeOfBLOBData, bool FromFile) {
  if (IsPolygonKind(Rec.ItemKind)) {
    Rec.Closed = ClosedLine;
    float latLow = 90, latHigh = -90, longLow = 180, longHigh = -180;
    // std::min(a, b) is "b < a ? b : a": a bound moves only to a strictly
    // smaller (larger) value, and without branches.
    for (const TSCoords& p : Polygon) {
      latLow = std::min(latLow, p.Latit);
      latHigh = std::max(latHigh, p.Latit);
      longLow = std::min(longLow, p.Longit);
      longHigh = std::max(longHigh, p.Longit);
    }
    Rec.LatLow = latLow;
    Rec.LatHigh = latHigh;
    Rec.LongLow = longLow;
    Rec.LongHigh = longHigh;

    TGdbWriteFile& gdd = DataFile();
    Rec.BlobOffset = static_cast<int32_t>(gdd.Size());
    Rec.NumPoints = static_cast<int32_t>(Polygon.size());
    const size_t n = Polygon.size();
    for (size_t first = 0; first < n; first += kPointsPerPiece) {
      const size_t count = std::min(kPointsPerPiece, n - first);
      gdd.Append(Polygon.data() + first, static_cast<int64_t>(count * GDB_POINTSIZE));
      if (ProgressWanted())
        for (size_t j = first; j < first + count; ++j)
          Progress(RoundHalfEven(static_cast<double>(j) * 100 / static_cast<double>(n)));
    }
    return;
  }
  if (Rec.ItemKind != gitBLOB) return;  // towns and undefined items have no block

  TGdbWriteFile& gdd = DataFile();
  if (FromFile) {
    const std::string source = FBlobSourceFile.empty() ? MInfo.FilePath.Str() : FBlobSourceFile;
    double age = 0;
    int64_t sourceSize = 0;
    if (Zop_platform::FileAge(source, age)) {
      Rec.Date = age;
      sourceSize = Zop_platform::FileSize(source);
      Rec.Size = static_cast<int32_t>(sourceSize);
    }
    Rec.BlobOffset = static_cast<int32_t>(gdd.Append(&MInfo, GDB_METAINFOSIZE));
    TFileHandle src(source, Zop_platform::fmOpenRead);
    std::vector<uint8_t> buffer(static_cast<size_t>(kPieceSize));
    int64_t copied = 0;
    for (;;) {
      const int64_t got = src.Read(buffer.data(), kPieceSize);
      if (got <= 0) break;
      // A source that grew since it was measured must still fit.
      if (int64_t{Rec.BlobOffset} + GDB_METAINFOSIZE + copied + got > GDB_MAXDATAFILESIZE)
        Fail("AddData: data file would exceed 2 GiB.");
      gdd.Append(buffer.data(), got);
      copied += got;
      if (sourceSize > 0) Progress(RoundHalfEven(static_cast<double>(copied) * 100 / static_cast<double>(sourceSize)));
    }
    // The record describes what was copied, even if the file changed since
    // it was measured.
    Rec.Size = static_cast<int32_t>(copied);
    src.Close();
  } else {
    Rec.Size = SizeOfBLOBData;
    Rec.BlobOffset = static_cast<int32_t>(gdd.Append(&MInfo, GDB_METAINFOSIZE));
    const auto* bytes = static_cast<const uint8_t*>(PBLOBData);
    int64_t k = 0;
    int64_t done = 0;
    for (; done + kPieceSize <= SizeOfBLOBData; done += kPieceSize) {
      gdd.Append(bytes + done, kPieceSize);
      ++k;
      Progress(RoundHalfEven(static_cast<double>(k) * kPieceSize / SizeOfBLOBData * 100));
    }
    if (done < SizeOfBLOBData) gdd.Append(bytes + done, SizeOfBLOBData - done);
  }
}

// ---- Adding and replacing BLOBs ------------------------------------------------------------

int32_t TGeoDB::AddBLOBFromFile(const std::string& FileName, const std::string& FNameInDB, double Date,
                                int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                                float Altitude, uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo) {
  TMetaInfo meta = MInfo;
  meta.FilePath = FileName;
  // Read from the path as given: the meta block holds it cut to 127
  // characters, which may no longer name the file.
  const TSourceFileScope source(FBlobSourceFile, FileName);
  return AddData(Zop_platform::ExtractFileName(FNameInDB), TgdbPolygon{}, false, gitBLOB, ClassNumber, Date, StateFlag,
                 LatLow, LatHigh, LongLow, LongHigh, Altitude, UserTag, meta, nullptr, 0, true);
}

int32_t TGeoDB::AddBLOB(const std::string& FileName, double Date, int32_t StateFlag, float LatLow, float LatHigh,
                        float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                        const TMetaInfo& MInfo) {
  return AddBLOBFromFile(FileName, FileName, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude,
                         ClassNumber, UserTag, MInfo);
}

int32_t TGeoDB::AddBLOB(const std::string& FileName, const std::string& FNameInDB, double Date,
                        int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                        float Altitude, uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo) {
  return AddBLOBFromFile(FileName, FNameInDB, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude,
                         ClassNumber, UserTag, MInfo);
}

int32_t TGeoDB::AddBLOB(const std::string& FileName, const std::string& FNameInDB, const std::string& OrgFilePath,
                        double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
                        float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                        const TMetaInfo& MInfo) {
  const int32_t entry = AddBLOBFromFile(FileName, FNameInDB, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
                                        Altitude, ClassNumber, UserTag, MInfo);
  if (entry < 1) return entry;
  TMetaInfo stored;
  if (GetMetaInfo(FNumSumItems, stored)) {
    stored.FilePath = OrgFilePath;
    UpdateMetaInfo(FNumSumItems, stored);
  }
  return entry;
}

int32_t TGeoDB::AddBLOB(const TgdbName& Name, double Date, int32_t StateFlag, float LatLow, float LatHigh,
                        float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                        const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData) {
  return AddData(Name, TgdbPolygon{}, false, gitBLOB, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
                 LongHigh, Altitude, UserTag, MInfo, PBLOBData, SizeOfBLOBData, false);
}

int32_t TGeoDB::AddBLOB(const TgdbName& Name, double Date, int32_t StateFlag, float LatLow, float LatHigh,
                        float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                        const TMetaInfo& MInfo, Zop_platform::TMemoryStream& Data) {
  return AddBLOB(Name, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag, MInfo,
                 Data.Memory(), StreamPayloadSize("AddData", Data));
}

void TGeoDB::ReplaceBLOB(int32_t DBEntry, const std::string& FileName, double Date, int32_t StateFlag,
                         float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                         uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo) {
  TMetaInfo meta = MInfo;
  meta.FilePath = FileName;
  const TSourceFileScope source(FBlobSourceFile, FileName);
  ReplaceData(DBEntry, Zop_platform::ExtractFileName(FileName), TgdbPolygon{}, false, gitBLOB, ClassNumber, Date,
              StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, UserTag, meta, nullptr, 0, true);
}

void TGeoDB::ReplaceBLOB(int32_t DBEntry, const TgdbName& Name, double Date, int32_t StateFlag, float LatLow,
                         float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                         int32_t UserTag, const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData) {
  ReplaceData(DBEntry, Name, TgdbPolygon{}, false, gitBLOB, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
              LongHigh, Altitude, UserTag, MInfo, PBLOBData, SizeOfBLOBData, false);
}

void TGeoDB::ReplaceBLOB(int32_t DBEntry, const TgdbName& Name, double Date, int32_t StateFlag, float LatLow,
                         float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                         int32_t UserTag, const TMetaInfo& MInfo, Zop_platform::TMemoryStream& Data) {
  ReplaceBLOB(DBEntry, Name, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag,
              MInfo, Data.Memory(), StreamPayloadSize("ReplaceData", Data));
}

// ---- Reading ------------------------------------------------------------------------------

int32_t TGeoDB::StreamPayloadSize(const char* operation, const Zop_platform::TMemoryStream& Data) const {
  if (Data.Size() > GDB_MAXDATAFILESIZE - GDB_SYSTEMDATASIZE - GDB_METAINFOSIZE && IsOpen())
    Fail(std::string(operation) + ": data file would exceed 2 GiB.");
  return static_cast<int32_t>(std::min<int64_t>(Data.Size(), INT32_MAX));
}

void TGeoDB::CheckBlock(const char* operation, const TgdbData& Rec, int64_t dataFileSize) const {
  if (!BlockFits(Rec, dataFileSize)) Fail(std::string(operation) + ": block lies outside the data file.");
}

namespace {

// Copies `size` payload bytes from the data file (at its position) to
// `sink` in pieces, reporting the share done after each piece.
template <class Sink, class Report>
void CopyPayload(TFileHandle& gdd, int64_t size, Sink sink, Report report) {
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(size, kPieceSize)));
  int64_t remaining = size;
  while (remaining > 0) {
    const int64_t piece = std::min(remaining, kPieceSize);
    if (gdd.Read(buffer.data(), piece) != piece)
      throw EInOutError("Cannot read file", gdd.FileName(), EInOutError::ErrReadBeyondEnd);
    sink(buffer.data(), piece);
    remaining -= piece;
    report(RoundHalfEven(std::max(0.0, static_cast<double>(size - remaining) / static_cast<double>(size)) * 100));
  }
}

}  // namespace

bool TGeoDB::RetrieveBLOB(int32_t DBEntry, const std::string& Filepath, TMetaInfo& MetaInfo) {
  if (!IsOpen()) return false;
  TFileHandle gdd(FNameGDD, Zop_platform::fmOpenRead);
  const TgdbData* rec = LocateEntry(DBEntry);
  if (!rec || rec->ItemKind != gitBLOB) return false;
  CheckBlock("RetrieveBLOB", *rec, gdd.Size());
  Progress(0);
  ReadAt(gdd, rec->BlobOffset, &MetaInfo, GDB_METAINFOSIZE);

  std::string target = Filepath;
  if (target.empty() || target.back() == '\\' || target.back() == '/') {
    // A directory written the Windows way ("maps\") names a directory here too.
    std::replace(target.begin(), target.end(), '\\', '/');
    target += Zop_stringl::ReduceStringToFN83CompliantChars(rec->Name.Str());
  }
  if (target.empty() || target.back() == '/') Fail("RetrieveBLOB: invalid filename.");

  TFileHandle out(target, Zop_platform::fmCreate);
  CopyPayload(gdd, rec->Size, [&out](const uint8_t* p, int64_t n) { out.Write(p, n); },
              [this](int32_t pct) { Progress(pct); });
  out.Close();
  Progress(100);
  gdd.Close();
  return true;
}

bool TGeoDB::RetrieveBLOB(int32_t DBEntry, TMetaInfo& MetaInfo, void* PBLOBData, int32_t SizeOfBLOBData) {
  if (!IsOpen()) return false;
  Progress(0);
  TFileHandle gdd(FNameGDD, Zop_platform::fmOpenRead);
  const TgdbData* rec = LocateEntry(DBEntry);
  bool found = false;
  if (rec && rec->ItemKind == gitBLOB) {
    CheckBlock("RetrieveBLOB", *rec, gdd.Size());
    ReadAt(gdd, rec->BlobOffset, &MetaInfo, GDB_METAINFOSIZE);
    if (SizeOfBLOBData < rec->Size) Fail("RetrieveBLOB: BLOB to be retrieved is larger than SizeOfBlobData.");
    if (!PBLOBData && rec->Size > 0) Fail("RetrieveBLOB: no buffer.");
    auto* dest = static_cast<uint8_t*>(PBLOBData);
    CopyPayload(gdd, rec->Size, [&dest](const uint8_t* p, int64_t n) {
      std::memcpy(dest, p, static_cast<size_t>(n));
      dest += n;
    }, [this](int32_t pct) { Progress(pct); });
    found = true;
  }
  gdd.Close();
  Progress(100);
  return found;
}

bool TGeoDB::RetrieveBLOB(int32_t DBEntry, TMetaInfo& MetaInfo, Zop_platform::TMemoryStream& BlobStream) {
  if (!IsOpen()) return false;
  Progress(0);
  TFileHandle gdd(FNameGDD, Zop_platform::fmOpenRead);
  const TgdbData* rec = LocateEntry(DBEntry);
  bool found = false;
  if (rec && rec->ItemKind == gitBLOB) {
    CheckBlock("RetrieveBLOB", *rec, gdd.Size());
    BlobStream.SetSize(rec->Size);
    BlobStream.SetPosition(0);
    ReadAt(gdd, rec->BlobOffset, &MetaInfo, GDB_METAINFOSIZE);
    CopyPayload(gdd, rec->Size, [&BlobStream](const uint8_t* p, int64_t n) { BlobStream.WriteBuffer(p, n); },
                [this](int32_t pct) { Progress(pct); });
    found = true;
  }
  gdd.Close();
  Progress(0);
  return found;
}

bool TGeoDB::RetrievePolygon(int32_t DBEntry, TgdbPolygon& Polygon) {
  if (!IsOpen()) return false;
  Progress(0);
  TFileHandle gdd(FNameGDD, Zop_platform::fmOpenRead);
  const TgdbData* rec = LocateEntry(DBEntry);
  bool found = false;
  if (rec && IsPolygonKind(rec->ItemKind) && rec->BlobOffset >= 0) {
    CheckBlock("RetrievePolygon", *rec, gdd.Size());
    const int32_t n = rec->NumPoints;
    TgdbPolygon points(static_cast<size_t>(n));
    if (n > 0) ReadAt(gdd, rec->BlobOffset, points.data(), int64_t{n} * GDB_POINTSIZE);
    if (ProgressWanted()) {
      const int32_t step = n / 100 + 1;
      for (int32_t i = step; i <= n; i += step)
        Progress(RoundHalfEven(static_cast<double>(i) * 100 / static_cast<double>(n)));
    }
    Polygon = std::move(points);
    found = true;
  }
  gdd.Close();
  Progress(100);
  return found;
}

// ---- Meta information -------------------------------------------------------------------------

const TgdbData* TGeoDB::LocateBlob(int32_t DBEntry) const {
  const TgdbData* rec = IsOpen() ? LocateEntry(DBEntry) : nullptr;
  return rec && rec->ItemKind == gitBLOB ? rec : nullptr;
}

bool TGeoDB::GetMetaInfo(int32_t DBEntry, TMetaInfo& MetaInfo) const {
  const TgdbData* rec = LocateBlob(DBEntry);
  if (!rec) return false;
  TFileHandle gdd(FNameGDD, Zop_platform::fmOpenRead);
  CheckBlock("GetMetaInfo", *rec, gdd.Size());
  ReadAt(gdd, rec->BlobOffset, &MetaInfo, GDB_METAINFOSIZE);
  return true;
}

bool TGeoDB::UpdateMetaInfo(int32_t DBEntry, const TMetaInfo& MetaInfo) {
  const TgdbData* rec = LocateBlob(DBEntry);
  if (!rec) return false;
  TFileHandle gdd(FNameGDD, Zop_platform::fmOpenReadWrite);
  CheckBlock("UpdateMetaInfo", *rec, gdd.Size());
  WriteAt(gdd, rec->BlobOffset, &MetaInfo, GDB_METAINFOSIZE);
  gdd.Close();
  return true;
}

}  // namespace Zop_geodb
