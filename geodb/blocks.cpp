// TGeoDB: the blocks of the data file: polygons and BLOBs, written and read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <variant>

#include "geodb/geodb.h"
#include "geodb/itemfields.h"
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

}  // namespace

// ---- Writing ----------------------------------------------------------------------------

void TGeoDB::WriteBlock(TgdbData& Rec, const TGdbPayload& Payload) {
  // Dispatches on the payload kind. Each branch fills the record fields that describe the block
  // (bounds, offset, counts, size) and appends the block's bytes at the end of the data file.
  if (const auto* polygon = std::get_if<TGdbPolygonBlock>(&Payload.Block)) {
    const TgdbPolygon& points = polygon->Points;
    Rec.Closed = polygon->Closed;
    // The bounds start inverted, so the first point sets all four. An empty polygon keeps them
    // inverted, with LatLow 90 above LatHigh -90.
    float latLow = 90, latHigh = -90, longLow = 180, longHigh = -180;
    // std::min(a, b) is "b < a ? b : a": a bound moves only to a strictly
    // smaller (larger) value, and without branches.
    for (const TSCoords& p : points) {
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
    // The data file's size before the first append is where the points start, and the readers take
    // BlobOffset as that start.
    Rec.BlobOffset = static_cast<int32_t>(gdd.Size());
    Rec.NumPoints = static_cast<int32_t>(points.size());
    const size_t n = points.size();
    // The points go out in pieces of kPointsPerPiece whole points, so no piece splits a point;
    // std::min gives the last piece only the points left over.
    for (size_t first = 0; first < n; first += kPointsPerPiece) {
      const size_t count = std::min(kPointsPerPiece, n - first);
      gdd.Append(points.data() + first, static_cast<int64_t>(count * GDB_POINTSIZE));
      // Progress is reported once per point, as j * 100 / n rounded half to even; for n = 3 that
      // is 0, 33 and 67. The loop is skipped entirely when no one wants progress.
      if (ProgressWanted())
        for (size_t j = first; j < first + count; ++j)
          Progress(RoundHalfEven(static_cast<double>(j) * 100 / static_cast<double>(n)));
    }
    return;
  }
  // A file BLOB is its meta block followed by the file's bytes. Date and Size come from the file
  // only when FileAge succeeds; otherwise sourceSize stays 0 and no progress is reported.
  if (const auto* file = std::get_if<TGdbFileBlob>(&Payload.Block)) {
    TGdbWriteFile& gdd = DataFile();
    const std::string& source = file->Path;
    double age = 0;
    int64_t sourceSize = 0;
    if (Zop_platform::FileAge(source, age)) {
      Rec.Date = age;
      sourceSize = Zop_platform::FileSize(source);
      Rec.Size = static_cast<int32_t>(sourceSize);
    }
    // The offset stored is the meta block's position, which is where the readers start.
    Rec.BlobOffset = static_cast<int32_t>(gdd.Append(&file->Meta, GDB_METAINFOSIZE));
    TFileHandle src(source, Zop_platform::fmOpenRead);
    std::vector<uint8_t> buffer(static_cast<size_t>(kPieceSize));
    int64_t copied = 0;
    for (;;) {
      const int64_t got = src.Read(buffer.data(), kPieceSize);
      // Reading stops at the end of the source (0) or on a failed read (negative).
      if (got <= 0) break;
      // A source that grew since it was measured must still fit.
      if (int64_t{Rec.BlobOffset} + GDB_METAINFOSIZE + copied + got > GDB_MAXDATAFILESIZE)
        Fail("AddData: data file would exceed 2 GiB.");
      gdd.Append(buffer.data(), got);
      copied += got;
      // The size check keeps an unmeasured source from dividing by zero.
      if (sourceSize > 0) Progress(RoundHalfEven(static_cast<double>(copied) * 100 / static_cast<double>(sourceSize)));
    }
    // The record describes what was copied, even if the file changed since
    // it was measured.
    Rec.Size = static_cast<int32_t>(copied);
    src.Close();
    return;
  }
  // A memory BLOB is its meta block followed by whole pieces, each reporting progress, and then an
  // unreported tail. For size 40000 the pieces report 41 (16384 / 40000) and 82 (32768 / 40000),
  // and the last 7232 bytes follow without a report.
  if (const auto* memory = std::get_if<TGdbMemoryBlob>(&Payload.Block)) {
    TGdbWriteFile& gdd = DataFile();
    const int32_t size = memory->Size;
    Rec.Size = size;
    Rec.BlobOffset = static_cast<int32_t>(gdd.Append(&memory->Meta, GDB_METAINFOSIZE));
    const auto* bytes = static_cast<const uint8_t*>(memory->Data);
    int64_t k = 0;
    int64_t done = 0;
    // A size of 0 or less runs neither this loop nor the tail, so only the meta block is written.
    for (; done + kPieceSize <= size; done += kPieceSize) {
      gdd.Append(bytes + done, kPieceSize);
      ++k;
      Progress(RoundHalfEven(static_cast<double>(k) * kPieceSize / size * 100));
    }
    if (done < size) gdd.Append(bytes + done, size - done);
  }
  // TGdbNoBlock: towns and undefined items have no block.
}

// ---- Adding and replacing BLOBs ------------------------------------------------------------

int32_t TGeoDB::AddBLOB(const std::string& FileName, double Date, int32_t StateFlag, float LatLow, float LatHigh,
                        float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                        const TMetaInfo& MInfo) {
  // The item's name in the database is the file name without its directory; the contents are read
  // from FileName when AddData writes the block.
  return AddData({Zop_platform::ExtractFileName(FileName), gitBLOB, Date, StateFlag, LatLow, LatHigh, LongLow,
                  LongHigh, Altitude, ClassNumber, UserTag},
                 {TGdbFileBlob(MInfo, FileName)});
}

int32_t TGeoDB::AddBLOB(const std::string& FileName, const std::string& FNameInDB, double Date,
                        int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                        float Altitude, uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo) {
  // The name comes from FNameInDB, while the bytes still come from FileName.
  return AddData({Zop_platform::ExtractFileName(FNameInDB), gitBLOB, Date, StateFlag, LatLow, LatHigh, LongLow,
                  LongHigh, Altitude, ClassNumber, UserTag},
                 {TGdbFileBlob(MInfo, FileName)});
}

int32_t TGeoDB::AddBLOB(const std::string& FileName, const std::string& FNameInDB, const std::string& OrgFilePath,
                        double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
                        float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                        const TMetaInfo& MInfo) {
  // The item is added first; its stored meta block is then patched. A result below 1 is returned
  // unchanged.
  const int32_t entry = AddBLOB(FileName, FNameInDB, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude,
                                ClassNumber, UserTag, MInfo);
  if (entry < 1) return entry;
  TMetaInfo stored;
  // Entry FNumSumItems is read back as the new item. If that read fails, the entry is still
  // returned, but FilePath is not set.
  if (GetMetaInfo(FNumSumItems, stored)) {
    stored.FilePath = OrgFilePath;
    UpdateMetaInfo(FNumSumItems, stored);
  }
  return entry;
}

int32_t TGeoDB::AddBLOB(const TgdbName& Name, double Date, int32_t StateFlag, float LatLow, float LatHigh,
                        float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                        const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData) {
  return AddData({Name, gitBLOB, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
                 {TGdbMemoryBlob{MInfo, PBLOBData, SizeOfBLOBData}});
}

int32_t TGeoDB::AddBLOB(const TgdbName& Name, double Date, int32_t StateFlag, float LatLow, float LatHigh,
                        float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                        const TMetaInfo& MInfo, Zop_platform::TMemoryStream& Data) {
  // StreamPayloadSize may Fail before anything is added.
  return AddBLOB(Name, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag, MInfo,
                 Data.Memory(), StreamPayloadSize("AddData", Data));
}

void TGeoDB::ReplaceBLOB(int32_t DBEntry, const std::string& FileName, double Date, int32_t StateFlag,
                         float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                         uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo) {
  // The replacing overloads build the same item and payload as the adding ones but hand them to
  // ReplaceData for the existing entry.
  ReplaceData(DBEntry,
              {Zop_platform::ExtractFileName(FileName), gitBLOB, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
               Altitude, ClassNumber, UserTag},
              {TGdbFileBlob(MInfo, FileName)});
}

void TGeoDB::ReplaceBLOB(int32_t DBEntry, const TgdbName& Name, double Date, int32_t StateFlag, float LatLow,
                         float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                         int32_t UserTag, const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData) {
  ReplaceData(DBEntry,
              {Name, gitBLOB, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
              {TGdbMemoryBlob{MInfo, PBLOBData, SizeOfBLOBData}});
}

void TGeoDB::ReplaceBLOB(int32_t DBEntry, const TgdbName& Name, double Date, int32_t StateFlag, float LatLow,
                         float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                         int32_t UserTag, const TMetaInfo& MInfo, Zop_platform::TMemoryStream& Data) {
  ReplaceBLOB(DBEntry, Name, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag,
              MInfo, Data.Memory(), StreamPayloadSize("ReplaceData", Data));
}

// ---- Reading ------------------------------------------------------------------------------

int32_t TGeoDB::StreamPayloadSize(const char* operation, const Zop_platform::TMemoryStream& Data) const {
  // The limit leaves room for the system data and one meta block. The check applies only while the
  // database is open, and the returned size is clamped to the int32 range of the record's Size.
  if (Data.Size() > GDB_MAXDATAFILESIZE - GDB_SYSTEMDATASIZE - GDB_METAINFOSIZE && IsOpen())
    Fail(std::string(operation) + ": data file would exceed 2 GiB.");
  return static_cast<int32_t>(std::min<int64_t>(Data.Size(), INT32_MAX));
}

void TGeoDB::CheckBlock(const char* operation, const TgdbData& Rec, int64_t dataFileSize) const {
  // The failure message names the calling operation, such as "RetrieveBLOB: block lies outside the
  // data file."
  if (!BlockFits(Rec, dataFileSize)) Fail(std::string(operation) + ": block lies outside the data file.");
}

// Where RetrieveBLOB puts a payload, in the order of the retrieval's steps.
class TGdbBlobTarget {
 public:
  // RetrieveBlobTo calls Prepare, reads the meta block, calls Accept, then calls Write once per
  // piece and Finish at the end; a refusal from Accept stops the retrieval before any Write.
  virtual ~TGdbBlobTarget() = default;
  // Before the meta block is read.
  virtual void Prepare(const TgdbData& /*Rec*/) {}
  // After the meta block is read: gets ready for the payload of Rec, or
  // returns why it cannot take it (MetaInfo has been filled all the same).
  virtual const char* Accept(const TgdbData& Rec) = 0;
  virtual void Write(const uint8_t* Bytes, int64_t Count) = 0;
  // Once the whole payload is written.
  virtual void Finish() {}
};

namespace {

// Copies `size` payload bytes from the data file (at its position) to
// `target` in pieces, reporting the share done after each piece.
template <class Report>
void CopyPayload(TFileHandle& gdd, int64_t size, TGdbBlobTarget& target, Report report) {
  // The buffer is never larger than the payload. A payload of size 0 gets an empty buffer and no
  // loop, so nothing is written and nothing is reported.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(size, kPieceSize)));
  int64_t remaining = size;
  while (remaining > 0) {
    const int64_t piece = std::min(remaining, kPieceSize);
    // A short read means the record promises more bytes than the file holds, and it throws rather
    // than passing on a partial piece.
    if (gdd.Read(buffer.data(), piece) != piece)
      throw EInOutError("Cannot read file", gdd.FileName(), EInOutError::ErrReadBeyondEnd);
    target.Write(buffer.data(), piece);
    remaining -= piece;
    // Inside the loop size is positive, so the division is defined. For 20000 bytes the reports
    // are 82 (16384 / 20000) and then 100.
    report(RoundHalfEven(std::max(0.0, static_cast<double>(size - remaining) / static_cast<double>(size)) * 100));
  }
}

// A file named by the caller's path, or after the item in the directory
// that path names.
class TFileTarget : public TGdbBlobTarget {
 public:
  explicit TFileTarget(const std::string& Filepath) : FPath(Filepath) {}

  const char* Accept(const TgdbData& Rec) override {
    // An empty path or one ending in either separator names a directory. The item's name, reduced
    // to FN83-compliant characters, is appended to it. If that reduction leaves nothing, the path
    // still ends in '/' and is refused below.
    if (FPath.empty() || FPath.back() == '\\' || FPath.back() == '/') {
      // A directory written the Windows way ("maps\") names a directory here too.
      std::replace(FPath.begin(), FPath.end(), '\\', '/');
      FPath += Zop_stringl::ReduceStringToFN83CompliantChars(Rec.Name.Str());
    }
    if (FPath.empty() || FPath.back() == '/') return "invalid filename.";
    // The output file is created only once the payload is accepted; Finish closes it.
    FOut.Open(FPath, Zop_platform::fmCreate);
    return nullptr;
  }
  void Write(const uint8_t* Bytes, int64_t Count) override { FOut.Write(Bytes, Count); }
  void Finish() override { FOut.Close(); }

 private:
  std::string FPath;
  TFileHandle FOut;
};

// The caller's buffer of Capacity bytes.
class TMemoryTarget : public TGdbBlobTarget {
 public:
  TMemoryTarget(void* Buffer, int32_t Capacity) : FDest(static_cast<uint8_t*>(Buffer)), FCapacity(Capacity) {}

  const char* Accept(const TgdbData& Rec) override {
    // A buffer smaller than the payload is refused. A null buffer is accepted only for an empty
    // payload.
    if (FCapacity < Rec.Size) return "BLOB to be retrieved is larger than SizeOfBlobData.";
    if (!FDest && Rec.Size > 0) return "no buffer.";
    return nullptr;
  }
  void Write(const uint8_t* Bytes, int64_t Count) override {
    // FDest advances after each piece, so consecutive pieces land back to back in the caller's
    // buffer.
    std::memcpy(FDest, Bytes, static_cast<size_t>(Count));
    FDest += Count;
  }

 private:
  uint8_t* FDest;
  int32_t FCapacity;
};

// The caller's stream, sized to the payload before anything is read.
class TStreamTarget : public TGdbBlobTarget {
 public:
  explicit TStreamTarget(Zop_platform::TMemoryStream& Stream) : FStream(Stream) {}

  // The stream is sized before the meta block is read, so it already has the payload's length if a
  // later step fails; writing starts at position 0.
  void Prepare(const TgdbData& Rec) override {
    FStream.SetSize(Rec.Size);
    FStream.SetPosition(0);
  }
  const char* Accept(const TgdbData& /*Rec*/) override { return nullptr; }
  void Write(const uint8_t* Bytes, int64_t Count) override { FStream.WriteBuffer(Bytes, Count); }

 private:
  Zop_platform::TMemoryStream& FStream;
};

}  // namespace

// ForABlobOnly reports 0 and 100 only around a BLOB that was found. The other modes report 0 at
// the start and, at the end, 0 (ZeroToZero) or 100, found or not. A closed database returns false
// with no report.
bool TGeoDB::RetrieveBlobTo(int32_t DBEntry, TMetaInfo& MetaInfo, TGdbBlobTarget& Target,
                            TRetrievalReports Reports) {
  if (!IsOpen()) return false;
  const bool forABlobOnly = Reports == TRetrievalReports::ForABlobOnly;
  if (!forABlobOnly) Progress(0);
  // The data file is opened before the lookup, so a missing entry still opens and closes it.
  TFileHandle gdd(FNameGDD, Zop_platform::fmOpenRead);
  const TgdbData* rec = LocateEntry(DBEntry);
  const bool found = rec && rec->ItemKind == gitBLOB;
  if (found) {
    CheckBlock("RetrieveBLOB", *rec, gdd.Size());
    if (forABlobOnly) Progress(0);
    Target.Prepare(*rec);
    // The meta block is read before Accept, so MetaInfo is filled even when the target refuses the
    // payload.
    ReadAt(gdd, rec->BlobOffset, &MetaInfo, GDB_METAINFOSIZE);
    if (const char* refusal = Target.Accept(*rec)) Fail(std::string("RetrieveBLOB: ") + refusal);
    // CopyPayload continues from where ReadAt left the data file, right after the meta block.
    CopyPayload(gdd, rec->Size, Target, [this](int32_t pct) { Progress(pct); });
    Target.Finish();
    if (forABlobOnly) Progress(100);
  }
  gdd.Close();
  if (!forABlobOnly) Progress(Reports == TRetrievalReports::ZeroToZero ? 0 : 100);
  return found;
}

bool TGeoDB::RetrieveBLOB(int32_t DBEntry, const std::string& Filepath, TMetaInfo& MetaInfo) {
  TFileTarget target(Filepath);
  return RetrieveBlobTo(DBEntry, MetaInfo, target, TRetrievalReports::ForABlobOnly);
}

bool TGeoDB::RetrieveBLOB(int32_t DBEntry, TMetaInfo& MetaInfo, void* PBLOBData, int32_t SizeOfBLOBData) {
  TMemoryTarget target(PBLOBData, SizeOfBLOBData);
  return RetrieveBlobTo(DBEntry, MetaInfo, target, TRetrievalReports::ZeroTo100);
}

bool TGeoDB::RetrieveBLOB(int32_t DBEntry, TMetaInfo& MetaInfo, Zop_platform::TMemoryStream& BlobStream) {
  TStreamTarget target(BlobStream);
  return RetrieveBlobTo(DBEntry, MetaInfo, target, TRetrievalReports::ZeroToZero);
}

bool TGeoDB::RetrievePolygon(int32_t DBEntry, TgdbPolygon& Polygon) {
  if (!IsOpen()) return false;
  Progress(0);
  TFileHandle gdd(FNameGDD, Zop_platform::fmOpenRead);
  const TgdbData* rec = LocateEntry(DBEntry);
  bool found = false;
  // Only polygon kinds with a non-negative offset are read; any other entry returns false after
  // the 0 and 100 reports.
  if (rec && IsPolygonKind(rec->ItemKind) && rec->BlobOffset >= 0) {
    CheckBlock("RetrievePolygon", *rec, gdd.Size());
    const int32_t n = rec->NumPoints;
    TgdbPolygon points(static_cast<size_t>(n));
    if (n > 0) ReadAt(gdd, rec->BlobOffset, points.data(), int64_t{n} * GDB_POINTSIZE);
    if (ProgressWanted()) {
      // Progress comes in about a hundred steps after the whole read. For n = 250 the step is 3,
      // giving reports at 3, 6, … 249. For n = 0 the loop does not run.
      const int32_t step = n / 100 + 1;
      for (int32_t i = step; i <= n; i += step)
        Progress(RoundHalfEven(static_cast<double>(i) * 100 / static_cast<double>(n)));
    }
    // The caller's polygon is replaced only when the entry was found and read.
    Polygon = std::move(points);
    found = true;
  }
  gdd.Close();
  Progress(100);
  return found;
}

// ---- Meta information -------------------------------------------------------------------------

const TgdbData* TGeoDB::LocateBlob(int32_t DBEntry) const {
  // The result is null when the database is closed, the entry is missing, or the entry is not a
  // BLOB.
  const TgdbData* rec = IsOpen() ? LocateEntry(DBEntry) : nullptr;
  return rec && rec->ItemKind == gitBLOB ? rec : nullptr;
}

bool TGeoDB::GetMetaInfo(int32_t DBEntry, TMetaInfo& MetaInfo) const {
  const TgdbData* rec = LocateBlob(DBEntry);
  if (!rec) return false;
  TFileHandle gdd(FNameGDD, Zop_platform::fmOpenRead);
  CheckBlock("GetMetaInfo", *rec, gdd.Size());
  // Each call opens the data file on its own, so GetMetaInfo works without changing the object.
  ReadAt(gdd, rec->BlobOffset, &MetaInfo, GDB_METAINFOSIZE);
  return true;
}

bool TGeoDB::UpdateMetaInfo(int32_t DBEntry, const TMetaInfo& MetaInfo) {
  // The writable check applies only while the database is open; a closed one already yields false
  // through LocateBlob.
  if (IsOpen()) RequireWritable("UpdateMetaInfo");
  const TgdbData* rec = LocateBlob(DBEntry);
  if (!rec) return false;
  TFileHandle gdd(FNameGDD, Zop_platform::fmOpenReadWrite);
  CheckBlock("UpdateMetaInfo", *rec, gdd.Size());
  // Only the meta block is overwritten in place; the payload and the record stay as they were.
  WriteAt(gdd, rec->BlobOffset, &MetaInfo, GDB_METAINFOSIZE);
  gdd.Close();
  return true;
}

}  // namespace Zop_geodb
