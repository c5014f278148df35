// The geodesy part of `zopgeo demo`: a few conversions, a datum shift and
// look-ups, each shown as the command a user would type.
#include <iostream>
#include <string>
#include <vector>

#include "command.h"

namespace zopgeo_tool {
namespace {

int RunCommand(const std::vector<std::string>& line) {
  std::cout << "$ zopgeo";
  for (const auto& a : line) std::cout << ' ' << (a.find(' ') != std::string::npos ? "\"" + a + "\"" : a);
  std::cout << '\n' << std::flush;
  for (const Command& c : Commands())
    if (c.name == line[0]) return c.run(Args(line.begin() + 1, line.end()));
  std::cerr << "zopgeo demo: no command \"" << line[0] << "\"\n";
  return 1;
}

int RunDemo(const std::string& /*workDir*/) {
  const std::vector<std::vector<std::string>> steps = {
      {"convert", "48.2082", "16.3738"},                                   // Vienna to UTM
      {"convert", "--from", "utm", "--to", "geo", "33n", "601000", "5340000"},
      {"convert", "--to", "ecef", "--ellipsoid", "gelAiry30", "51.4778", "-0.0014", "45"},
      {"convert", "--from", "ecef", "--to", "geo", "0", "0", "6356752.314245"},  // the North Pole
      {"convert", "--to", "ups", "-89.5", "45"},
      {"datum", "--from", "183", "--to", "269", "51.4778", "-0.0014"},   // Greenwich, OSGB 1936 to WGS 84
      {"datum", "--list", "switzerland"},
      {"ellipsoids", "airy"},
      {"countries", "ch"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) std::cout << '\n';  // a blank line between commands
    if (const int rc = RunCommand(steps[i]); rc != 0) return rc;
  }
  return 0;
}

const ZopDemoRegistration demo{{100, "Geodesy: UTM, UPS, Earth-centred coordinates, datums and countries", RunDemo}};

}  // namespace
}  // namespace zopgeo_tool
