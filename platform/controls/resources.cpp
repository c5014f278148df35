/*
 * Keeps two process-wide tables, one of bitmap builders and one of cursors, each keyed by the
 * lower-cased resource name. Registering stores an entry under that key and replaces any earlier
 * one. Loading looks the key up and throws EResNotFound when it is absent.
 */
#include "platform/controls/resources.h"

#include <map>

#include "platform/io/ascii.h"

namespace Zop_platform {

namespace {

// With ASCII lower-casing, "POINTR" and "pointr" are the same key.
std::string Key(const std::string& name) { return LowerCaseAscii(name); }

// Function-local tables: registrations run during static initialisation of
// other translation units.
std::map<std::string, TBitmapResourceBuilder>& Bitmaps() {
  static std::map<std::string, TBitmapResourceBuilder> table;
  return table;
}

std::map<std::string, HCURSOR>& CursorTable() {
  static std::map<std::string, HCURSOR> table;
  return table;
}

}  // namespace

void RegisterBitmapResource(const std::string& Name, TBitmapResourceBuilder Builder) {
  // An empty builder is rejected when it is registered, not later when it is loaded.
  if (!Builder) throw std::invalid_argument("bitmap resource \"" + Name + "\" has no picture");
  Bitmaps()[Key(Name)] = std::move(Builder);
}

void RegisterCursorResource(const std::string& Name, HCURSOR Cursor) {
  if (!Cursor) throw std::invalid_argument("cursor resource \"" + Name + "\" has no image");
  CursorTable()[Key(Name)] = std::move(Cursor);
}

bool HasBitmapResource(const std::string& Name) { return Bitmaps().count(Key(Name)) != 0; }

void LoadBitmapResource(const std::string& Name, TBitmap& Dest) {
  auto it = Bitmaps().find(Key(Name));
  if (it == Bitmaps().end()) throw EResNotFound("Resource " + Name + " not found");
  // The builder draws into a new bitmap, and Dest is assigned from it only afterwards. If the
  // builder throws, Dest is left unchanged.
  TBitmap fresh;
  it->second(fresh);
  Dest.Assign(fresh);
}

HCURSOR LoadCursorResource(const std::string& Name) {
  auto it = CursorTable().find(Key(Name));
  if (it == CursorTable().end()) throw EResNotFound("Resource " + Name + " not found");
  return it->second;
}

}  // namespace Zop_platform
