// TRevision: a number naming one state of the object that holds it, so
// that a cache of something derived from that state can tell with one
// integer comparison whether it is still current.
//
// The number moves on every Move(), and one counter serves all objects of
// the process: no two states of any objects share a number, not even a
// fresh object and one assigned from another (a copy gets a number of its
// own). 0 is never given, so a cache may start from 0 as "nothing kept".
//
// A revision is not part of the value of its holder: it compares equal to
// every other revision, so that a defaulted == of the holder compares its
// content alone.
#pragma once

#include <atomic>
#include <cstdint>

namespace Zop_zopbase {

class TRevision {
 public:
  TRevision() : FValue(Next()) {}
  TRevision(const TRevision&) : FValue(Next()) {}
  TRevision& operator=(const TRevision&) {
    Move();
    return *this;
  }

  uint64_t Value() const { return FValue; }
  void Move() { FValue = Next(); }

  friend bool operator==(const TRevision&, const TRevision&) { return true; }

 private:
  static uint64_t Next() {
    static std::atomic<uint64_t> last{0};
    return ++last;
  }

  uint64_t FValue;
};

}  // namespace Zop_zopbase
