#include "simulation/hdf5_file.h"

#include <dlfcn.h>
#include <hdf5.h>

#include <bit>
#include <stdexcept>
#include <type_traits>

namespace kalven::simulation {

namespace {

static_assert(std::is_same_v<hid_t, int64_t>, "Hdf5File keeps the library's handle as int64_t");

// The functions this reader uses, resolved in the library once it is open.
struct Hdf5 {
  decltype(&::H5Eset_auto2) H5Eset_auto2;
  decltype(&::H5Fopen) H5Fopen;
  decltype(&::H5Fclose) H5Fclose;
  decltype(&::H5Dopen2) H5Dopen2;
  decltype(&::H5Dclose) H5Dclose;
  decltype(&::H5Dget_space) H5Dget_space;
  decltype(&::H5Dread) H5Dread;
  decltype(&::H5Aopen_by_name) H5Aopen_by_name;
  decltype(&::H5Aclose) H5Aclose;
  decltype(&::H5Aget_space) H5Aget_space;
  decltype(&::H5Aread) H5Aread;
  decltype(&::H5Sclose) H5Sclose;
  decltype(&::H5Sget_simple_extent_ndims) H5Sget_simple_extent_ndims;
  decltype(&::H5Sget_simple_extent_dims) H5Sget_simple_extent_dims;
  decltype(&::H5Sget_simple_extent_npoints) H5Sget_simple_extent_npoints;
  hid_t native_double;  // H5T_NATIVE_DOUBLE, valid once the library is open
};

template <typename Function>
void resolve(void* library, const char* name, Function& function) {
  void* address = ::dlsym(library, name);
  if (address == nullptr) throw std::runtime_error(std::string("the HDF5 library lacks ") + name);
  function = std::bit_cast<Function>(address);
}

Hdf5 load_hdf5() {
  void* library = ::dlopen(KALVEN_HDF5_SONAME, RTLD_NOW | RTLD_LOCAL);  // kept open for the process's life
  if (library == nullptr)
    throw std::runtime_error(std::string("cannot load the HDF5 library " KALVEN_HDF5_SONAME ": ") + ::dlerror());
  Hdf5 api{};
  decltype(&H5open) open = nullptr;
  resolve(library, "H5open", open);
  resolve(library, "H5Eset_auto2", api.H5Eset_auto2);
  resolve(library, "H5Fopen", api.H5Fopen);
  resolve(library, "H5Fclose", api.H5Fclose);
  resolve(library, "H5Dopen2", api.H5Dopen2);
  resolve(library, "H5Dclose", api.H5Dclose);
  resolve(library, "H5Dget_space", api.H5Dget_space);
  resolve(library, "H5Dread", api.H5Dread);
  resolve(library, "H5Aopen_by_name", api.H5Aopen_by_name);
  resolve(library, "H5Aclose", api.H5Aclose);
  resolve(library, "H5Aget_space", api.H5Aget_space);
  resolve(library, "H5Aread", api.H5Aread);
  resolve(library, "H5Sclose", api.H5Sclose);
  resolve(library, "H5Sget_simple_extent_ndims", api.H5Sget_simple_extent_ndims);
  resolve(library, "H5Sget_simple_extent_dims", api.H5Sget_simple_extent_dims);
  resolve(library, "H5Sget_simple_extent_npoints", api.H5Sget_simple_extent_npoints);
  // What H5F_ACC_RDONLY and H5T_NATIVE_DOUBLE do through H5check() and
  // H5open() in a program linked with the library: the version check
  // against these headers, then the library's start, which sets the types.
  decltype(&H5check_version) check_version = nullptr;
  resolve(library, "H5check_version", check_version);
  if (check_version(H5_VERS_MAJOR, H5_VERS_MINOR, H5_VERS_RELEASE) < 0 || open() < 0)
    throw std::runtime_error("the HDF5 library " KALVEN_HDF5_SONAME " cannot start");
  // The variable the library uses: a program linked with it too (a test)
  // holds the copy the library was bound to, found first in the global scope.
  const void* global = ::dlsym(RTLD_DEFAULT, "H5T_NATIVE_DOUBLE_g");
  const hid_t* native_double = static_cast<const hid_t*>(global);
  if (native_double == nullptr) resolve(library, "H5T_NATIVE_DOUBLE_g", native_double);
  api.native_double = *native_double;
  // HDF5 prints its own error stack on stderr unless told not to.
  api.H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  return api;
}

// H5F_ACC_RDONLY's value, without the calls its macro makes (load_hdf5 makes them).
constexpr unsigned kReadOnly = 0x0000u;

const Hdf5& hdf5() {
  static const Hdf5 api = load_hdf5();
  return api;
}

// An HDF5 handle closed when it goes out of scope.
class Handle {
 public:
  Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (id_ >= 0) close_(id_);
  }
  hid_t get() const { return id_; }
  bool valid() const { return id_ >= 0; }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

}  // namespace

Hdf5File::Hdf5File(const std::filesystem::path& file)
    : path_(file), id_(hdf5().H5Fopen(file.c_str(), kReadOnly, H5P_DEFAULT)) {
  if (id_ < 0) fail("cannot be opened");
}

Hdf5File::~Hdf5File() {
  if (id_ >= 0) hdf5().H5Fclose(id_);
}

void Hdf5File::fail(const std::string& what) const {
  throw std::runtime_error("the solver's file " + path_.string() + " " + what);
}

std::vector<double> Hdf5File::dataset(const std::string& name, std::vector<size_t>& dims) const {
  const Handle dataset(hdf5().H5Dopen2(id_, name.c_str(), H5P_DEFAULT), hdf5().H5Dclose);
  if (!dataset.valid()) fail("has no " + name);
  const Handle space(hdf5().H5Dget_space(dataset.get()), hdf5().H5Sclose);
  const int rank = hdf5().H5Sget_simple_extent_ndims(space.get());
  if (rank < 1) fail("has an unreadable " + name);
  std::vector<hsize_t> extents(static_cast<size_t>(rank), 0);
  hdf5().H5Sget_simple_extent_dims(space.get(), extents.data(), nullptr);
  dims.assign(extents.begin(), extents.end());
  size_t count = 1;
  for (const size_t dim : dims) count *= dim;
  std::vector<double> values(count);
  if (hdf5().H5Dread(dataset.get(), hdf5().native_double, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0) {
    fail("has an unreadable " + name);
  }
  return values;
}

std::vector<double> Hdf5File::attribute(const std::string& object, const std::string& name) const {
  const Handle attribute(hdf5().H5Aopen_by_name(id_, object.c_str(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT),
                         hdf5().H5Aclose);
  if (!attribute.valid()) fail("has no attribute " + name + " on " + object);
  const Handle space(hdf5().H5Aget_space(attribute.get()), hdf5().H5Sclose);
  const hssize_t count = hdf5().H5Sget_simple_extent_npoints(space.get());
  if (count < 1) fail("has an empty attribute " + name + " on " + object);
  std::vector<double> values(static_cast<size_t>(count));
  if (hdf5().H5Aread(attribute.get(), hdf5().native_double, values.data()) < 0) {
    fail("has an unreadable attribute " + name + " on " + object);
  }
  return values;
}

}  // namespace kalven::simulation
