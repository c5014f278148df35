// The landmark list: adding with the veto, the nearest landmark, removals
// of one landmark and of sets, and storage in steps of 1000.
#include "geomap/landmarks/landmarklist.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace Zop_geomap {

namespace {

// Squared distances at or beyond this never make a landmark the nearest.
constexpr double NoneNearer = 1e10;

// A class filter outside -1..255 takes every class.
int32_t NormalisedClass(int32_t ClassFlag) { return (ClassFlag < 0 || ClassFlag > 255) ? LMAnyClass : ClassFlag; }

bool InClass(const TLandMark& lm, int32_t classFilter) {
  return classFilter == LMAnyClass || lm.ClassFlag == classFilter;
}

double SquaredDistance(const TLandMark& lm, double Lat, double Long) {
  const double dLat = lm.Latitude - Lat, dLong = lm.Longitude - Long;
  return dLat * dLat + dLong * dLong;
}

// A new landmark at the position, everything else from the template.
TLandMark FromTemplate(const TLandMark& tmpl, double Lat, double Long, double Altitude) {
  TLandMark lm = tmpl;
  lm.Latitude = Lat;
  lm.Longitude = Long;
  lm.Altitude = Altitude;
  return lm;
}

void SetIdentity(TLandMark& lm, const TLMIdentifier& Identifier, double Time) {
  lm.Identifier = Identifier;
  lm.Time = Time;
}

void SetCaption(TLandMark& lm, const std::string& Text, int32_t Size, TColor Color) {
  lm.Caption.Text = Text;  // Windows-1252, cut to 80 characters
  lm.Caption.Size = Size;
  lm.Caption.FGColor = Color;
}

// Whole steps of 1000 holding `count` landmarks, at least one step.
size_t StorageFor(int64_t count) {
  return static_cast<size_t>((std::max<int64_t>(count - 1, -1) / LandMarkCapacityStep) * LandMarkCapacityStep +
                             LandMarkCapacityStep);
}

}  // namespace

TLandMarkList::TLandMarkList() { FLMClassVisible.fill(true); }

TLandMarkList::TLandMarkList(const TLandMarkList& other) : TLandMarkList() { *this = other; }

TLandMarkList& TLandMarkList::operator=(const TLandMarkList& other) {
  if (this == &other) return *this;
  CheckNotBusy();
  // The storage first: when it cannot be had, the count still matches the
  // landmarks held.
  ResizeStorage(other.FNumLandMarks);
  const auto n = static_cast<size_t>(std::max(other.FNumLandMarks, 0));
  std::copy_n(other.FLandMarks.begin(), n, FLandMarks.begin());
  FNumLandMarks = other.FNumLandMarks;
  FDefaultLM = other.FDefaultLM;
  FLMClassVisible = other.FLMClassVisible;
  FHighLM = other.FHighLM;
  NoteChange();
  return *this;
}

void TLandMarkList::ResizeStorage(int32_t count) {
  const size_t slots = StorageFor(count);
  // Step after step of 1000 (a reader appending) would move every landmark
  // at each step: the memory underneath grows by doubling where it can.
  if (slots > FLandMarks.capacity()) {
    try {
      FLandMarks.reserve(std::max(slots, 2 * FLandMarks.capacity()));
    } catch (const std::bad_alloc&) {  // the exact size may still be had
    }
  }
  FLandMarks.resize(slots);
  NoteChange();
}

// ---------------------------------------------------------------------------
// The veto

bool TLandMarkList::Allowed(TLandMarkAction Action, const TLandMark& LandMark) {
  if (!OnAction) return true;
  struct Raising {
    bool& flag;
    explicit Raising(bool& f) : flag(f) { flag = true; }
    ~Raising() { flag = false; }
  } raising(FInCallback);
  return OnAction(Action, LandMark);
}

void TLandMarkList::CheckNotBusy() const {
  if (FInCallback) throw ELandMarkListBusy("landmarks cannot be added or removed while a change is being vetted");
}

// ---------------------------------------------------------------------------
// Adding

bool TLandMarkList::AddLandMark(const TLandMark& LandMark) {
  CheckNotBusy();
  if (!Allowed(lmaAdd, LandMark)) return false;
  if (FNumLandMarks == std::numeric_limits<int32_t>::max()) throw std::length_error("landmark list is full");
  const int32_t n = FNumLandMarks + 1;
  // The 1001st landmark makes the storage 2000, the 2001st 3000. A list
  // whose storage was set up otherwise grows as soon as it is too small.
  if ((n > LandMarkCapacityStep && n % LandMarkCapacityStep == 1) || static_cast<size_t>(n) > FLandMarks.size()) {
    TLandMark kept = LandMark;  // LandMark may be an entry of the storage about to move
    ResizeStorage(n);
    FLandMarks[static_cast<size_t>(n - 1)] = std::move(kept);
  } else {
    FLandMarks[static_cast<size_t>(n - 1)] = LandMark;
  }
  FNumLandMarks = n;
  NoteChange();
  return true;
}

void TLandMarkList::AppendLandMarks(std::span<TLandMark> LandMarks) {
  CheckNotBusy();
  if (LandMarks.empty()) return;
  if (LandMarks.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - FNumLandMarks))
    throw std::length_error("landmark list is full");
  const int32_t n = FNumLandMarks + static_cast<int32_t>(LandMarks.size());
  // The storage before the count: on failure the count still matches.
  if (n > Capacity()) ResizeStorage(n);
  std::move(LandMarks.begin(), LandMarks.end(), FLandMarks.begin() + FNumLandMarks);
  FNumLandMarks = n;
  NoteChange();
}

bool TLandMarkList::AddLandMark(double Lat, double Long, double Altitude) {
  return AddLandMark(FromTemplate(FDefaultLM, Lat, Long, Altitude));
}

bool TLandMarkList::AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier,
                                double Time) {
  TLandMark lm = FromTemplate(FDefaultLM, Lat, Long, Altitude);
  SetIdentity(lm, Identifier, Time);
  return AddLandMark(lm);
}

bool TLandMarkList::AddLandMark(double Lat, double Long, double Altitude, const std::string& CaptionText,
                                int32_t CaptionSize, TColor CaptionColor) {
  TLandMark lm = FromTemplate(FDefaultLM, Lat, Long, Altitude);
  SetCaption(lm, CaptionText, CaptionSize, CaptionColor);
  return AddLandMark(lm);
}

bool TLandMarkList::AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier,
                                double Time, const std::string& CaptionText, int32_t CaptionSize,
                                TColor CaptionColor) {
  TLandMark lm = FromTemplate(FDefaultLM, Lat, Long, Altitude);
  SetIdentity(lm, Identifier, Time);
  SetCaption(lm, CaptionText, CaptionSize, CaptionColor);
  return AddLandMark(lm);
}

bool TLandMarkList::AddLandMark(double Lat, double Long, double Altitude, TLandMarkElement Element,
                                uint8_t ClassFlag, const TLMIdentifier& Identifier, double Time, int32_t Tag,
                                TColor ColorFG, TColor ColorBG, int32_t Size, bool Transparent, int32_t Direction,
                                int32_t Length) {
  TLandMark lm = FromTemplate(FDefaultLM, Lat, Long, Altitude);
  lm.SymbolProps = TSymbolProperties{Element, Size, ColorFG, ColorBG, Transparent, Direction, Length};
  lm.ClassFlag = ClassFlag;
  lm.Tag = Tag;
  SetIdentity(lm, Identifier, Time);
  return AddLandMark(lm);
}

// ---------------------------------------------------------------------------
// Finding

int32_t TLandMarkList::FindLandMark(double Lat, double Long, int32_t ClassFlag) const {
  const int32_t classFilter = NormalisedClass(ClassFlag);
  double best = NoneNearer;
  int32_t found = 0;
  for (int32_t i = 0; i < FNumLandMarks; ++i) {
    const TLandMark& lm = FLandMarks[static_cast<size_t>(i)];
    if (!InClass(lm, classFilter)) continue;
    const double d2 = SquaredDistance(lm, Lat, Long);
    if (d2 < best) {  // strictly: the lowest index wins a tie
      best = d2;
      found = i + 1;
    }
  }
  return found;
}

// ---------------------------------------------------------------------------
// Removing

void TLandMarkList::ResetStorageWhenEmpty() {
  if (FNumLandMarks != 0 || FLandMarks.size() == static_cast<size_t>(LandMarkCapacityStep)) return;
  // Fresh storage, so that the memory of a long list goes back.
  std::vector<TLandMark>(static_cast<size_t>(LandMarkCapacityStep)).swap(FLandMarks);
  NoteChange();
}

bool TLandMarkList::RemoveOne(int32_t index) {
  if (!Allowed(lmaRemove, FLandMarks[static_cast<size_t>(index - 1)])) return false;
  if (index != FNumLandMarks)
    FLandMarks[static_cast<size_t>(index - 1)] = std::move(FLandMarks[static_cast<size_t>(FNumLandMarks - 1)]);
  --FNumLandMarks;
  NoteChange();
  ResetStorageWhenEmpty();
  return true;
}

int32_t TLandMarkList::RemoveLandMark(int32_t LmIndex) {
  CheckNotBusy();
  if (FNumLandMarks == 0) return 0;
  FHighLM = 0;
  if (LmIndex < 1 || LmIndex > FNumLandMarks) return 0;
  return RemoveOne(LmIndex) ? LmIndex : 0;
}

int32_t TLandMarkList::RemoveLandMark(double Lat, double Long, int32_t ClassFlag) {
  CheckNotBusy();
  if (FNumLandMarks == 0) return 0;
  FHighLM = 0;
  const int32_t nearest = FindLandMark(Lat, Long, ClassFlag);
  return (nearest != 0 && RemoveOne(nearest)) ? nearest : 0;
}

void TLandMarkList::RemoveLastLandMark() {
  CheckNotBusy();
  if (FNumLandMarks > 0) {
    FHighLM = 0;
    RemoveOne(FNumLandMarks);
  }
  ResetStorageWhenEmpty();
}

void TLandMarkList::RemoveAllLandMarks() {
  CheckNotBusy();
  FNumLandMarks = 0;
  FHighLM = 0;
  NoteChange();
  ResetStorageWhenEmpty();
}

template <typename Selected>
int32_t TLandMarkList::RemoveSet(Selected selected) {
  CheckNotBusy();
  const int32_t n = FNumLandMarks;
  if (n == 0) return 0;
  FHighLM = 0;
  // Marks first, all of them, so that every verdict is given on the list
  // as it was.
  std::vector<uint8_t> marked(static_cast<size_t>(n) + 1, 0);  // 1-based
  int32_t removed = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const TLandMark& lm = FLandMarks[static_cast<size_t>(k - 1)];
    if (selected(lm) && Allowed(lmaRemove, lm)) {
      marked[static_cast<size_t>(k)] = 1;
      ++removed;
    }
  }
  // Each hole, lowest first, takes the highest survivor above it; the
  // survivors below the shrinking end stay where they are.
  int32_t end = n;  // entries above `end` are gone or moved
  for (int32_t k = 1; k <= end; ++k) {
    if (!marked[static_cast<size_t>(k)]) continue;
    while (end > k && marked[static_cast<size_t>(end)]) --end;
    if (end == k) break;  // nothing left above the hole
    FLandMarks[static_cast<size_t>(k - 1)] = std::move(FLandMarks[static_cast<size_t>(end - 1)]);
    --end;
  }
  FNumLandMarks = n - removed;
  NoteChange();
  ResetStorageWhenEmpty();
  return removed;
}

int32_t TLandMarkList::RemoveLandMark(double Lat, double Long, int32_t ClassFlag, double Radius) {
  const int32_t classFilter = NormalisedClass(ClassFlag);
  // A radius that is not positive encloses nothing: squaring a negative
  // one would remove a circle the caller never asked for.
  const double r2 = Radius > 0.0 ? Radius * Radius : 0.0;
  return RemoveSet([&](const TLandMark& lm) {
    return InClass(lm, classFilter) && SquaredDistance(lm, Lat, Long) < r2;
  });
}

int32_t TLandMarkList::RemoveLandMark(const Zop_zopbase::TRectDouble& Rect, int32_t ClassFlag) {
  const int32_t classFilter = NormalisedClass(ClassFlag);
  return RemoveSet([&](const TLandMark& lm) {
    return InClass(lm, classFilter) && Rect.Left < lm.Longitude && lm.Longitude < Rect.Right &&
           Rect.Bottom < lm.Latitude && lm.Latitude < Rect.Top;
  });
}

void TLandMarkList::RemoveAllLandMarks(uint8_t ClassFlag) {
  RemoveSet([&](const TLandMark& lm) { return lm.ClassFlag == ClassFlag; });
}

// ---------------------------------------------------------------------------
// One landmark

TLandMark TLandMarkList::GetLandMarkData(int32_t i) const {
  if (i < 1 || i > FNumLandMarks)
    throw std::out_of_range("landmark index " + std::to_string(i) + " outside 1.." + std::to_string(FNumLandMarks));
  return FLandMarks[static_cast<size_t>(i - 1)];
}

bool TLandMarkList::SetLandMarkData(int32_t i, const TLandMark& LandMark) {
  if (i < 1 || i > FNumLandMarks) return false;
  FLandMarks[static_cast<size_t>(i - 1)] = LandMark;
  NoteChange();
  return true;
}

}  // namespace Zop_geomap
