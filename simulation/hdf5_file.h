// HDF5 files the solver writes, read through libhdf5 opened at run time
// (dlopen) rather than linked: with the network and crypto libraries it pulls
// in, linking it doubled every kalven-kit start-up (about 20 ms of CPU a run,
// measured), for a library only `simulate` needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kalven::simulation {

// A file opened read-only; closed with the object. Every read throws
// std::runtime_error naming the file and the part that is missing or cannot
// be read.
class Hdf5File {
 public:
  explicit Hdf5File(const std::filesystem::path& file);
  Hdf5File(const Hdf5File&) = delete;
  Hdf5File& operator=(const Hdf5File&) = delete;
  ~Hdf5File();

  // A whole dataset converted to doubles, its dimensions in `dims` (slowest first).
  std::vector<double> dataset(const std::string& name, std::vector<size_t>& dims) const;
  // A numeric attribute of an object (a group or a dataset) converted to doubles.
  std::vector<double> attribute(const std::string& object, const std::string& name) const;

 private:
  [[noreturn]] void fail(const std::string& what) const;
  std::filesystem::path path_;
  int64_t id_;  // the library's hid_t
};

}  // namespace kalven::simulation
