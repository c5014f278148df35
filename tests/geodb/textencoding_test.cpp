// Names under a chosen code page: a UTF-8 database reads back whole, a
// Windows-1252 database written before the pages came reads unchanged, and
// a pattern with a letter the page cannot hold matches nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db_fixture.h"
#include "tests/common/codepage_scope.h"

using namespace Zop_geodb;
using namespace geodb_test;
using Zop_platform::TCodePage;

namespace {

const std::string kMoskva = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";
const std::string kTokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";
const std::string kWarisan = "War\xC4\xAB" "s\xC4\x81n";

class NameEncoding : public DbTest {};

TEST_F(NameEncoding, AUtf8DatabaseReadsBackWhole) {
  zop_test::CodePageScope scope(TCodePage::cpUtf8);
  const std::string names[] = {kMoskva, kTokyo, kWarisan, "M\xC3\xBCnchen",
                               "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9"};
  {
    TGeoDB db;
    Open(db);
    for (const std::string& n : names) AddTownAt(db, n, 10, 20);
    db.SetDescription("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 " + kTokyo);
  }
  TGeoDB db;
  Open(db);
  ASSERT_EQ(db.NumEntries(), static_cast<int32_t>(std::size(names)));
  for (int32_t e = 1; e <= db.NumEntries(); ++e) EXPECT_EQ(db.GetSumdata(e).Name.Str(), names[e - 1]);
  EXPECT_EQ(db.Description(), "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 " + kTokyo);
  // '?' stands for one character, however many bytes it takes.
  EXPECT_EQ(db.SearchName("\xD0\x9C??\xD0\xBA\xD0\xB2\xD0\xB0", gitUndefined, 1, 0), 1);
  EXPECT_EQ(db.SearchName("?\xE4\xBA\xAC", gitUndefined, 1, 0), 2);
  EXPECT_EQ(db.SearchName("*\xC4\x81n", gitUndefined, 1, 0), 3);
  EXPECT_EQ(db.SearchName("m\xC3\xBC", gitUndefined, 1, 0), 4) << "ASCII letters fold";
}

// The towns of data/before.*, written by the library before it knew code
// pages (Windows-1252 only).
void AddTheTownsWrittenBefore(TGeoDB& db) {
  db.AddTown("\xC3\x96sterreich", 45000.5, 0, TSCoords{47.5f, 14.5f}, 100.0f, 1, 7);
  db.AddTown("Z\xC3\xBCrich \xE2\x82\xAC", 45000.5, 0, TSCoords{47.4f, 8.5f}, 400.0f, 2, 7);
  db.AddTown("\xC5\x92uvre \xC5\xA0" "ibenik", 45000.5, 0, TSCoords{43.7f, 15.9f}, 0.0f, 3, 7);
  db.AddTown("Warisan", 45000.5, 0, TSCoords{30.f, 45.f}, 0.0f, 3, 7);
  db.SetDescription("Vor der Wahl der Codepage: \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F");
}

TEST_F(NameEncoding, AWindows1252DatabaseWrittenBeforeReadsUnchanged) {
  const std::filesystem::path data = std::filesystem::path(ZOP_SOURCE_DIR) / "tests/geodb/data";
  for (const char* ext : {".zopgds", ".zopgdd", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"})
    std::filesystem::copy_file(data / (std::string("before") + ext), File(ext));
  {
    TGeoDB db;
    db.SetReadOnly(true);
    Open(db);
    ASSERT_EQ(db.NumEntries(), 4);
    EXPECT_EQ(db.GetSumdata(1).Name.Str(), "\xC3\x96sterreich");
    EXPECT_EQ(db.GetSumdata(2).Name.Raw(), "Z\xFCrich \x80");
    EXPECT_EQ(db.GetSumdata(3).Name.Str(), "\xC5\x92uvre \xC5\xA0" "ibenik");
    EXPECT_EQ(db.Description(), "Vor der Wahl der Codepage: \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F");
    EXPECT_EQ(db.SearchName("\xC3\xB6ST", gitUndefined, 1, 0), 1);
  }
  // And the same towns written now give the same bytes.
  TGeoDB db;
  db.SetName("GeoDB1");
  db.SetDBName(Path("now.zopgds"));
  AddTheTownsWrittenBefore(db);
  db.SetDBName("");
  for (const char* ext : {".zopgds", ".zopgdd"})
    EXPECT_EQ(ReadBytes(Path(std::string("now") + ext)), ReadBytes((data / (std::string("before") + ext)).string()))
        << ext;
}

TEST_F(NameEncoding, APatternTheCodePageCannotHoldMatchesNothing) {
  TGeoDB db;
  Open(db);
  // What the lost letters became: '?' would have been a wildcard.
  AddTownAt(db, "Shahpur", 30, 70);
  AddTownAt(db, "Salzburg", 47.8f, 13);
  AddTownAt(db, "Mosk", 1, 1);
  const struct {
    std::string pattern;
    int32_t expected;
  } cases[] = {
      {"Sh\xC4\x81hpur", 0},  // a-macron: not in Windows-1252
      {kMoskva, 0},
      {"Sh?hpur", 1},         // a '?' typed as such is a wildcard
      {"*", 1},
      {"\xC3\x96", 0},        // O-umlaut fits and is compared
  };
  for (const auto& c : cases) EXPECT_EQ(db.SearchName(c.pattern, gitUndefined, 1, 0), c.expected) << c.pattern;
  // The record form keeps its meaning: the caller built the name.
  EXPECT_EQ(db.SearchData(TgdbName("Sh\xC4\x81hpur"), gitUndefined, 1, 0), 1);
}

}  // namespace
