// Known places by name, for typing a calibration point's position as a
// name: the countries' capitals (always), the landmarks of landmark files
// (named by caption, else by identifier) and the items of geographic
// databases (a town's position; the middle of the bounding box of other
// items). No Qt: the calibration editor and its tests use it alike.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zop_geodb {
class TGeoDB;
}

namespace Zop_qt {

struct TPlace {
  std::string Name;    // as stored (UTF-8)
  std::string Source;  // "capital of Switzerland", "landmark in alps.xml", "town in alps.zopgds"
  double Lat = 0, Lon = 0;
};

class TPlaceFinder {
 public:
  TPlaceFinder();  // the capitals
  ~TPlaceFinder();
  TPlaceFinder(const TPlaceFinder&) = delete;
  TPlaceFinder& operator=(const TPlaceFinder&) = delete;

  // A landmark file (as `zopgeo landmarks` writes), a landmark list
  // ("LAT LON KIND CAPTION" lines, as `zopgeo map render` reads) or a
  // geographic database (any of its files: .zopgds, .zopgdd, .zopgi0..4).
  // Raises std::runtime_error naming the file when it cannot be read or
  // holds no named place.
  void AddPlacesFile(const std::string& file);
  void AddLandMarkFile(const std::string& file);
  void AddLandMarkList(const std::string& file);
  void AddDatabase(const std::string& file);

  // The places whose name equals `name` without regard to ASCII case; when
  // there is none, those whose name begins with it; at most `limit`, in the
  // order capitals, landmark files, databases.
  std::vector<TPlace> Find(std::string_view name, size_t limit = 20) const;

  // The names to offer while typing (capitals and landmarks; databases are
  // searched only when asked).
  std::vector<std::string> Names() const;

 private:
  std::vector<TPlace> FPlaces;
  struct TDatabase {
    std::unique_ptr<Zop_geodb::TGeoDB> DB;
    std::string Label;
  };
  std::vector<TDatabase> FDatabases;
};

}  // namespace Zop_qt
