// A fresh directory per test, and byte-level helpers for looking at files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "geodb/geodb.h"

namespace geodb_test {

// Returns the whole file as bytes; a file that cannot be opened gives an empty vector.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file or cuts it to zero before writing, so old bytes beyond the new length never
// remain.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Returns -1 when the size cannot be read, such as for a missing file.
inline int64_t SizeOf(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

// Reads a T via memcpy, so the offset need not be aligned; the caller must keep offset + sizeof(T)
// within bytes.
template <class T>
T ValueAt(const std::vector<uint8_t>& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Gives each test its own directory named after suite, test and process id, so parallel runs do
// not share database files.
class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("geodb_test_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
            std::to_string(::getpid()));
    // Removes anything left by an earlier run with the same name, so each test starts from a fresh
    // database.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    base_ = (dir_ / "world").string();
  }
  void TearDown() override {
    std::error_code ec;
    // Uses the error_code form so that a failed cleanup does not throw from TearDown.
    std::filesystem::remove_all(dir_, ec);
  }

  // Appends an extension to the base path, naming one of the database's files.
  std::string File(const std::string& ext) const { return base_ + ext; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // A database component named "GeoDB1", open on a new database.
  void Open(Zop_geodb::TGeoDB& db) const {
    db.SetName("GeoDB1");
    // The name is set first so error messages name "GeoDB1", which the tests compare literally.
    db.SetDBName(base_ + ".zopgds");
  }

  std::filesystem::path dir_;
  std::string base_;
};

// Takes (latitude, longitude) pairs in that order.
inline Zop_geodb::TgdbPolygon Points(std::initializer_list<std::pair<float, float>> latLongs) {
  Zop_geodb::TgdbPolygon polygon;
  for (const auto& [lat, lon] : latLongs) polygon.push_back({lat, lon});
  return polygon;
}

// Adds a town at (lat, lon) with the given name; returns the entry number.
inline int32_t AddTownAt(Zop_geodb::TGeoDB& db, const std::string& name, float lat, float lon,
                         uint8_t classNumber = 0) {
  return db.AddTown(name, 45000.5, 0, Zop_geodb::TSCoords{lat, lon}, 100.0f, classNumber, 7);
}

}  // namespace geodb_test
