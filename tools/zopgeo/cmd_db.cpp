// zopgeo db: create, fill, inspect, check and repair a geographic database.
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "command.h"
#include "db_common.h"

namespace zopgeo_tool::db {
namespace {

// This order is the order in which PrintDbHelp lists the subcommands, and the same array is handed
// to RunSubcommand, so a subcommand left out of it can be neither listed nor run.
const Subcommand* const kSubcommands[] = {&kCreate, &kInfo, &kAddTown, &kAddPolygon, &kAddBlob,
                                          &kGet,    &kList, &kSearch,  &kDelete,     &kExport,
                                          &kImport, &kCheck,  &kRepair, &kCompact};

void PrintDbHelp() {
  std::cout << "usage: zopgeo db <subcommand> DB [arguments]\n\n"
               "A geographic database is seven files sharing one base name DB: DB.zopgds\n"
               "(records), DB.zopgdd (system data, polygons and BLOBs) and DB.zopgi0 ..\n"
               "DB.zopgi4 (indexes). DB may be given with any extension.\n"
               "info, get, list, search, export and check only read: they never change a\n"
               "byte of DB, also when it is damaged (what opening would mend is mended in\n"
               "memory only and reported).\n"
               "A command that writes locks DB for itself, one that reads shares it with\n"
               "other readers; a command that finds DB locked waits (--wait SECONDS, default\n"
               "10) and then fails. Processes that add to one database at once thus take\n"
               "turns.\n\n"
               "subcommands:\n";
  // %-12s pads each name to twelve columns so the summaries line up; a longer name pushes its own
  // summary right instead of being cut.
  for (const Subcommand* s : kSubcommands) std::printf("  %-12s %s\n", s->name, s->summary);
  std::cout << "\n`zopgeo db <subcommand> --help` describes a subcommand.\n";
}

int RunDb(const Args& args) {
  // Dispatch is left to RunSubcommand; the lambda rewrites a subcommand's detailed help before it
  // is shown, so several help texts can share the item-option and wait-option paragraphs by naming
  // a placeholder.
  return RunSubcommand("db", {std::begin(kSubcommands), std::end(kSubcommands)}, PrintDbHelp, args,
                       [](std::string details) {
                         // Only the first %ITEM% line is replaced; 7 is the length of the
                         // placeholder with its newline, so the newline is replaced along with it.
                         if (const auto at = details.find("%ITEM%\n"); at != std::string::npos)
                           details.replace(at, 7, kItemOptionsHelp);
                         // The same for %WAIT%, also 7 characters with its newline, replaced by
                         // kWaitHelp.
                         if (const auto at = details.find("%WAIT%\n"); at != std::string::npos)
                           details.replace(at, 7, kWaitHelp);
                         return details;
                       });
}

// The demo: a small database of a few towns, a lake and a BLOB, listed and
// searched; two items deleted, the space of the BLOB reclaimed, and the
// files checked.
int RunDemo(const std::string& workDir) {
  // The seven files of the base name are removed first, so create starts from nothing even after
  // an earlier run of the demo; removing a file that does not exist is not an error.
  const std::string base = (std::filesystem::path(workDir) / "towns").string();
  for (const char* ext : {".zopgds", ".zopgdd", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"})
    std::filesystem::remove(base + ext);
  const std::string blobFile = (std::filesystem::path(workDir) / "towns-readme.txt").string();
  {
    // The BLOB content and the lake's points are written as plain files because add-blob and
    // add-polygon take file names; a file that cannot be created ends the demo with 1 before any
    // command runs.
    std::FILE* f = std::fopen(blobFile.c_str(), "wb");
    if (!f) return 1;
    std::fputs("Swiss towns and a lake, stored by zopgeo demo.\n", f);
    std::fclose(f);
  }
  const std::string lake = (std::filesystem::path(workDir) / "lake-points.txt").string();
  {
    std::FILE* f = std::fopen(lake.c_str(), "wb");
    if (!f) return 1;
    std::fputs("# Lake of Thun, roughly\n46.758 7.620\n46.690 7.720\n46.660 7.820\n46.680 7.870\n46.720 7.760\n",
               f);
    std::fclose(f);
  }
  // Each step echoes its command line as a shell would show it, quoting arguments that hold a
  // space, then runs it in-process through RunDb and reports a non-zero exit code on standard
  // error.
  auto step = [](std::vector<std::string> args) {
    std::cout << "$ zopgeo db";
    for (const auto& a : args) std::cout << ' ' << (a.find(' ') != std::string::npos ? "\"" + a + "\"" : a);
    std::cout << '\n';
    const int rc = RunDb(args);
    if (rc != 0) std::cerr << "zopgeo db " << args[0] << " exited with " << rc << "\n";
    return rc;
  };
  const std::vector<std::vector<std::string>> script = {
      {"create", base, "--description", "Demo: Swiss towns"},
      {"add-town", base, "Bern", "46.948", "7.4474", "--altitude", "540", "--class", "1", "--date", "2024-05-01"},
      {"add-town", base, "Zurich", "47.3769", "8.5417", "--altitude", "408", "--class", "1", "--date", "2024-05-01"},
      {"add-town", base, "Thun", "46.758", "7.628", "--altitude", "560", "--class", "2", "--date", "2024-05-01"},
      {"add-town", base, "Basel", "47.5596", "7.5886", "--altitude", "260", "--class", "1", "--date", "2024-05-01"},
      {"add-polygon", base, "lake", "Thunersee", lake, "--date", "2024-05-02"},
      {"add-blob", base, blobFile, "--box", "46.6,7.4,47.6,8.6", "--caption", "About this database"},
      {"info", base},
      {"list", base},
      {"list", base, "--kind", "town", "--box", "46.5,7.0,47.0,8.0"},
      {"search", base, "b*"},
      {"get", base, "--id", "5", "--points"},
      {"delete", base, "--id", "3"},
      {"delete", base, "--id", "6"},
      {"compact", base},
      {"check", base},
  };
  // Steps run in order and the first failure ends the demo with that step's code, so the later
  // deletes, compact and check never run on a database an earlier step left incomplete.
  for (size_t i = 0; i < script.size(); ++i) {
    if (i > 0) std::cout << '\n';  // a blank line between commands
    if (const int rc = step(script[i]); rc != 0) return rc;
  }
  return 0;
}

// Both registrations are namespace-scope objects, constructed during static initialisation before
// main runs.
const ZopCommandRegistration reg{{"db", "create, fill, inspect, check and repair a geographic database", RunDb}};
const ZopDemoRegistration demo{{300, "Geographic database: towns, a lake and a BLOB", RunDemo}};

}  // namespace
}  // namespace zopgeo_tool::db
