// The map control's landmark list operations: each forwards to the list,
// which asks OnLandMarkAction, and paints; the list's failures become the
// control's errors.
#include <new>
#include <stdexcept>

#include "geomap/control/erevuv.h"

namespace Zop_geomap {

// bad_alloc and length_error both become the insufficient-memory error, ELandMarkListBusy a
// message about OnLandMarkAction, and out_of_range keeps its own text; any other exception passes
// through unchanged.
void DEreVuv::LandMarkListCall(const std::function<void()>& operation) const {
  try {
    operation();
  } catch (const std::bad_alloc&) {
    throw EZOPGeoMapError::ForComponent(Name(), InsufficientMemoryText);
  } catch (const std::length_error&) {
    throw EZOPGeoMapError::ForComponent(Name(), InsufficientMemoryText);
  } catch (const ELandMarkListBusy&) {
    throw EZOPGeoMapError::ForComponent(Name(), "landmarks cannot be added or removed from within OnLandMarkAction");
  } catch (const std::out_of_range& e) {
    throw EZOPGeoMapError::ForComponent(Name(), e.what());
  }
}

// Paints only when the change returns true; if it throws, the exception is translated and nothing
// is painted.
void DEreVuv::ChangeLandMarks(const std::function<bool()>& change) {
  bool paint = false;
  LandMarkListCall([&] { paint = change(); });
  if (paint) Paint();
}

// Whether to paint is decided by whether the list held any landmark before the removal, not by
// what remove returns; the count is read before remove, which may leave it at zero.
int32_t DEreVuv::RemoveLandMarks(const std::function<int32_t()>& remove) {
  int32_t result = 0;
  ChangeLandMarks([&] {
    const bool held = FLMStore.NumLandMarks() > 0;
    result = remove();
    return held;
  });
  return result;
}

// ---------------------------------------------------------------------------
// Adding: paints unless vetoed.

void DEreVuv::AddLandMark(double Lat, double Long, double Altitude) {
  // The list's return value decides the paint: false means the addition was vetoed.
  ChangeLandMarks([&] { return FLMStore.AddLandMark(Lat, Long, Altitude); });
}

void DEreVuv::AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier, double Time) {
  ChangeLandMarks([&] { return FLMStore.AddLandMark(Lat, Long, Altitude, Identifier, Time); });
}

void DEreVuv::AddLandMark(double Lat, double Long, double Altitude, const std::string& CaptionText,
                          int32_t CaptionSize, TColor CaptionColor) {
  ChangeLandMarks([&] { return FLMStore.AddLandMark(Lat, Long, Altitude, CaptionText, CaptionSize, CaptionColor); });
}

void DEreVuv::AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier, double Time,
                          const std::string& CaptionText, int32_t CaptionSize, TColor CaptionColor) {
  ChangeLandMarks([&] {
    return FLMStore.AddLandMark(Lat, Long, Altitude, Identifier, Time, CaptionText, CaptionSize, CaptionColor);
  });
}

void DEreVuv::AddLandMark(double Lat, double Long, double Altitude, TLandMarkElement Element, uint8_t ClassFlag,
                          const TLMIdentifier& Identifier, double Time, int32_t Tag, TColor ColorFG,
                          TColor ColorBG, int32_t Size, bool Transparent, int32_t Direction, int32_t Length) {
  ChangeLandMarks([&] {
    return FLMStore.AddLandMark(Lat, Long, Altitude, Element, ClassFlag, Identifier, Time, Tag, ColorFG, ColorBG,
                                Size, Transparent, Direction, Length);
  });
}

// ---------------------------------------------------------------------------
// Removing

int32_t DEreVuv::RemoveLandMark(int32_t LmIndex) {
  return RemoveLandMarks([&] { return FLMStore.RemoveLandMark(LmIndex); });
}

int32_t DEreVuv::RemoveLandMark(double Lat, double Long, int32_t ClassFlag) {
  return RemoveLandMarks([&] { return FLMStore.RemoveLandMark(Lat, Long, ClassFlag); });
}

int32_t DEreVuv::RemoveLandMark(double Lat, double Long, int32_t ClassFlag, double Radius) {
  return RemoveLandMarks([&] { return FLMStore.RemoveLandMark(Lat, Long, ClassFlag, Radius); });
}

int32_t DEreVuv::RemoveLandMark(const Zop_zopbase::TRectDouble& Rect, int32_t ClassFlag) {
  return RemoveLandMarks([&] { return FLMStore.RemoveLandMark(Rect, ClassFlag); });
}

// The result is discarded; as with every RemoveLandMarks call, this paints only if the list was
// non-empty beforehand.
void DEreVuv::RemoveAllLandMarks(uint8_t ClassFlag) {
  RemoveLandMarks([&] {
    FLMStore.RemoveAllLandMarks(ClassFlag);
    return 0;
  });
}

// These two paint also on an empty list.
void DEreVuv::RemoveLastLandMark() {
  // Returning true paints even when the list was already empty.
  ChangeLandMarks([&] {
    FLMStore.RemoveLastLandMark();
    return true;
  });
}

void DEreVuv::RemoveAllLandMarks() {
  ChangeLandMarks([&] {
    FLMStore.RemoveAllLandMarks();
    return true;
  });
}

// ---------------------------------------------------------------------------
// One landmark, class visibility

TLandMark DEreVuv::GetLandMarkData(int32_t i) const {
  TLandMark lm;
  // An index the list rejects with out_of_range reaches the caller as the control's error.
  LandMarkListCall([&] { lm = FLMStore.GetLandMarkData(i); });
  return lm;
}

void DEreVuv::SetLandMarkData(int32_t i, const TLandMark& LandMark) {
  // Not routed through LandMarkListCall, so the list's exceptions pass untranslated; paints only
  // when the list reports a change.
  if (FLMStore.SetLandMarkData(i, LandMark)) Paint();
}

// Paints on every call, even when the visibility of class i does not change.
void DEreVuv::SetClassVisibility(uint8_t i, bool Value) {
  FLMStore.SetClassVisibility(i, Value);
  Paint();
}

}  // namespace Zop_geomap
