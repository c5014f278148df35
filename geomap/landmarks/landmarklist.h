// TLandMarkList: the landmarks of a map control, with the template of new
// ones, the visibility of each class and the highlighted landmark.
//
// Every addition and removal first asks the veto callback OnAction, once
// per landmark: the record about to be added (not yet in the list) or the
// entry about to be removed; false skips that landmark. The list draws and
// paints nothing; the map control forwards to it and repaints.
//
// Indices are 1-based: entries 1..FNumLandMarks are FLandMarks[0..n-1].
// They are not stable across removals, which fill a hole with the last
// entry. The storage (FLandMarks.size(), the allocated length) is 1000
// slots while the list is empty and grows in steps of 1000; allocation
// failures leave std::bad_alloc or std::length_error with the list
// consistent (the count always matches the stored landmarks).
//
// Distances are planar, in degrees: sqrt(dLat^2 + dLong^2), with no
// ellipsoid and no wrap-around at 180 degrees. Class filters of type
// int32_t take a class 0..255 or LMAnyClass (-1); any value outside
// -1..255 means any class too.
//
// The entries are read through Entries(), a view that the next change may
// invalidate; every change goes through the operations. Each operation
// that changes the entries or their storage gives the list a new
// Revision(), by which the render knows whether the positions it keeps are
// still those of the list.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "geomap/landmarks/landmarkrecords.h"
#include "support/revision.h"
#include "support/zopbase.h"

namespace Zop_geomap {

inline constexpr int32_t LandMarkCapacityStep = 1000;  // landmark storage grows in steps of this
inline constexpr int32_t LMClassCount = 256;           // landmark classes (a ClassFlag byte)
inline constexpr int32_t LMAnyClass = -1;              // class filter that takes every class

// A landmark was to be added or removed from within the list's own
// OnAction callback: the operation under way holds a reference into the
// list, so the list refuses.
class ELandMarkListBusy : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class TLandMarkList {
 public:
  // true allows the action on LandMarkData, false vetoes it.
  using TActionVeto = std::function<bool(TLandMarkAction Action, const TLandMark& LandMarkData)>;

  // Empty, every class visible, the initial template. No storage yet: the
  // owner has it with ResizeStorage(0), where it can report a failure in
  // its own terms; else the first addition has it.
  TLandMarkList();
  // Copies the landmarks in use into storage of whole steps of 1000 (at
  // least 1000; spare slots are not copied) and every other field, but not
  // OnAction: a copy keeps its own callback. The storage is had first, so a
  // failed allocation leaves this list as it was.
  TLandMarkList(const TLandMarkList& other);
  TLandMarkList& operator=(const TLandMarkList& other);

  // Storage for `count` landmarks, rounded up to whole steps of 1000 (at
  // least 1000). Does not change the count.
  void ResizeStorage(int32_t count);

  int32_t NumLandMarks() const { return FNumLandMarks; }
  // The allocated length: storage slots, whole steps of 1000.
  int32_t Capacity() const { return static_cast<int32_t>(FLandMarks.size()); }
  // The landmarks 1..NumLandMarks as [0..n-1]. Valid until the next change.
  std::span<const TLandMark> Entries() const {
    return {FLandMarks.data(), static_cast<size_t>(FNumLandMarks)};
  }

  // Differs after every change of the entries or their storage from what it
  // was before, in this list and from that of every other list (a copy
  // gets its own). The template, the visibility and the highlight are no
  // part of it.
  uint64_t Revision() const { return FRevision.Value(); }

  // ---- Adding -----------------------------------------------------------
  //
  // Each builds a record from the template FDefaultLM with the position
  // and the fields it is given, asks OnAction (lmaAdd), and appends it;
  // the result is false when vetoed (nothing changed). The 1001st landmark
  // grows the storage to 2000, the 2001st to 3000, and so on; when that
  // fails the landmark is not stored.

  bool AddLandMark(double Lat, double Long, double Altitude);
  bool AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier, double Time);
  // CaptionText is cut to 80 bytes of the system code page; CaptionColor is the
  // text colour.
  bool AddLandMark(double Lat, double Long, double Altitude, const std::string& CaptionText, int32_t CaptionSize,
                   TColor CaptionColor);
  bool AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier, double Time,
                   const std::string& CaptionText, int32_t CaptionSize, TColor CaptionColor);
  // The symbol, class, tag, identifier and time from the parameters; the
  // caption from the template.
  bool AddLandMark(double Lat, double Long, double Altitude, TLandMarkElement Element, uint8_t ClassFlag,
                   const TLMIdentifier& Identifier, double Time, int32_t Tag, TColor ColorFG, TColor ColorBG,
                   int32_t Size, bool Transparent, int32_t Direction, int32_t Length);
  // Asks OnAction for `LandMark` and appends it.
  bool AddLandMark(const TLandMark& LandMark);

  // The path of readers: appends `LandMarks` (moved from) in their order
  // without asking OnAction, keeping the highlight. The storage grows, in
  // whole steps of 1000, only when it is too small; when that fails none of
  // them is stored.
  void AppendLandMarks(std::span<TLandMark> LandMarks);

  // ---- Finding ------------------------------------------------------------

  // 1-based index of the landmark of class ClassFlag nearest to (Lat,
  // Long); on equal distances the lowest index. 0 when the list is empty
  // or no landmark of the class lies within 1e5 degrees.
  int32_t FindLandMark(double Lat, double Long, int32_t ClassFlag) const;

  // ---- Removing -------------------------------------------------------------
  //
  // On a non-empty list each clears the highlight (FHighLM = 0) first, then
  // asks OnAction (lmaRemove) for each candidate. A single removal moves
  // the last entry into the hole. A set removal keeps the survivors that
  // need not move in place and fills the holes, lowest first, with the
  // survivors from the end, highest first ([A, B, C, D, E] without the
  // first and third gives [E, B, D]). Whenever the count reaches 0 the
  // storage is reset to 1000 slots.

  // Removes entry LmIndex; the result is LmIndex, or 0 when the index is
  // outside 1..n or the removal was vetoed. An empty list: nothing at all.
  int32_t RemoveLandMark(int32_t LmIndex);
  // Removes the landmark FindLandMark(Lat, Long, ClassFlag) names; the
  // result is its former index, or 0 when none was found or it was vetoed.
  int32_t RemoveLandMark(double Lat, double Long, int32_t ClassFlag);
  // Removes every landmark of class ClassFlag closer than Radius (a
  // landmark at exactly Radius stays; a radius that is not positive
  // removes nothing). The result is the number removed.
  int32_t RemoveLandMark(double Lat, double Long, int32_t ClassFlag, double Radius);
  // Removes every landmark of class ClassFlag strictly inside Rect (Left
  // the western and Right the eastern longitude, Top the northern and
  // Bottom the southern latitude); landmarks on the border stay. The
  // result is the number removed.
  int32_t RemoveLandMark(const Zop_zopbase::TRectDouble& Rect, int32_t ClassFlag);
  // Removes the last landmark. On an empty list it only resets the storage.
  void RemoveLastLandMark();
  // Empties the list and clears the highlight, without asking OnAction.
  void RemoveAllLandMarks();
  // Removes every landmark of class ClassFlag (there is no "any" here).
  void RemoveAllLandMarks(uint8_t ClassFlag);

  // ---- One landmark, and class visibility -------------------------------------

  // A copy of entry i; std::out_of_range for i outside 1..n.
  TLandMark GetLandMarkData(int32_t i) const;
  // Replaces entry i (OnAction is not asked); false, and nothing changed,
  // for i outside 1..n.
  bool SetLandMarkData(int32_t i, const TLandMark& LandMark);
  bool GetClassVisibility(uint8_t i) const { return FLMClassVisible[i]; }
  void SetClassVisibility(uint8_t i, bool Value) { FLMClassVisible[i] = Value; }
  const std::array<bool, LMClassCount>& ClassVisibility() const { return FLMClassVisible; }

  // ---- The template and the highlight ----------------------------------------------

  // The template of the records that the AddLandMark overloads build.
  const TLandMark& LandMarkDefault() const { return FDefaultLM; }
  void SetLandMarkDefault(const TLandMark& Value) { FDefaultLM = Value; }
  // 1-based index of the highlighted landmark, 0 for none. Setting an index
  // outside 1..NumLandMarks stores 0.
  int32_t HighLightLandMark() const { return FHighLM; }
  void SetHighLightLandMark(int32_t Value) { FHighLM = Value < 0 || Value > FNumLandMarks ? 0 : Value; }

  TActionVeto OnAction;  // not copied

 private:
  // OnAction's verdict; true when no callback is set.
  bool Allowed(TLandMarkAction Action, const TLandMark& LandMark);
  // Refuses a change while OnAction runs.
  void CheckNotBusy() const;
  // Removes the entries for which `selected` holds and OnAction allows;
  // the number removed.
  template <typename Selected>
  int32_t RemoveSet(Selected selected);
  // Removes entry `index` (1-based, valid) when OnAction allows; whether it did.
  bool RemoveOne(int32_t index);
  // The storage goes back to 1000 slots once the list is empty.
  void ResetStorageWhenEmpty();

  // Gives the list a new Revision().
  void NoteChange() { FRevision.Move(); }

  int32_t FNumLandMarks = 0;
  std::vector<TLandMark> FLandMarks;  // storage; entries 1..FNumLandMarks at [0..n-1]
  TLandMark FDefaultLM = InitialDefaultLandMark();
  std::array<bool, LMClassCount> FLMClassVisible{};
  int32_t FHighLM = 0;  // 1-based index of the highlighted landmark, 0 = none
  bool FInCallback = false;
  Zop_zopbase::TRevision FRevision;
};

}  // namespace Zop_geomap
