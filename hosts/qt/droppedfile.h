// What a file dropped on the viewer is: a calibration file (with the map
// image it names), a map image, or a landmark file. Calibration and
// landmark files are both XML of the library's dialect, told apart by the
// root elements they hold (a calibration file's "geomap", a landmark file's
// "gmlandmarks"); a file holding both opens as a map.
#pragma once

#include <string>

namespace Zop_qt {

enum class DroppedKind { Calibration, Image, Landmarks, Unknown };

DroppedKind KindOfDroppedFile(const std::string& path);

}  // namespace Zop_qt
