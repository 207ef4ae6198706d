#include "simulation/full_wave_results.h"

#include <dlfcn.h>
#include <hdf5.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kalven::simulation {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegreesPerRadian = 180.0 / kPi;
constexpr double kBoresightSpanDeg = 90.0;  // a beamwidth is sought within this angle of boresight

double to_db(double power_ratio) { return 10.0 * std::log10(power_ratio); }

// libhdf5, loaded when a far-field file is first read rather than at every
// start of a program that links this library: with the network and crypto
// libraries it pulls in, it doubled kalven-kit's start-up (about 20 ms of CPU
// a run, measured). Only the functions read_far_field uses.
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

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what) {
  throw std::runtime_error("the far-field file " + file.string() + " " + what);
}

// A whole dataset of doubles with its dimensions.
std::vector<double> read_dataset(hid_t file_id, const std::filesystem::path& file, const std::string& name,
                                 std::vector<hsize_t>& dims) {
  const Handle dataset(hdf5().H5Dopen2(file_id, name.c_str(), H5P_DEFAULT), hdf5().H5Dclose);
  if (!dataset.valid()) fail(file, "has no " + name);
  const Handle space(hdf5().H5Dget_space(dataset.get()), hdf5().H5Sclose);
  const int rank = hdf5().H5Sget_simple_extent_ndims(space.get());
  if (rank < 1) fail(file, "has an unreadable " + name);
  dims.assign(static_cast<size_t>(rank), 0);
  hdf5().H5Sget_simple_extent_dims(space.get(), dims.data(), nullptr);
  size_t count = 1;
  for (const hsize_t dim : dims) count *= static_cast<size_t>(dim);
  std::vector<double> values(count);
  if (hdf5().H5Dread(dataset.get(), hdf5().native_double, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0) {
    fail(file, "has an unreadable " + name);
  }
  return values;
}

std::vector<double> read_attribute(hid_t file_id, const std::filesystem::path& file, const std::string& object,
                                   const std::string& name) {
  const Handle attribute(hdf5().H5Aopen_by_name(file_id, object.c_str(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT),
                         hdf5().H5Aclose);
  if (!attribute.valid()) fail(file, "has no attribute " + name + " on " + object);
  const Handle space(hdf5().H5Aget_space(attribute.get()), hdf5().H5Sclose);
  const hssize_t count = hdf5().H5Sget_simple_extent_npoints(space.get());
  if (count < 1) fail(file, "has an empty attribute " + name);
  std::vector<double> values(static_cast<size_t>(count));
  if (hdf5().H5Aread(attribute.get(), hdf5().native_double, values.data()) < 0) fail(file, "has an unreadable " + name);
  return values;
}

std::vector<double> in_degrees(std::vector<double> radians) {
  for (double& angle : radians) angle *= kDegreesPerRadian;
  return radians;
}

// Trapezoidal weights of samples at the given abscissae.
std::vector<double> trapezoid_weights(const std::vector<double>& at) {
  std::vector<double> weights(at.size(), 0.0);
  for (size_t i = 1; i < at.size(); ++i) {
    const double half = (at[i] - at[i - 1]) / 2.0;
    weights[i - 1] += half;
    weights[i] += half;
  }
  return weights;
}

std::vector<CutSample> cut_at(const FarField& far_field, size_t index, size_t phi_index) {
  const std::vector<double>& power = far_field.power[index];
  const size_t thetas = far_field.theta_deg.size();
  const double boresight = power[phi_index * thetas];
  std::vector<CutSample> cut;
  cut.reserve(thetas);
  for (size_t t = 0; t < thetas; ++t) {
    cut.push_back({far_field.theta_deg[t], to_db(power[phi_index * thetas + t] / boresight)});
  }
  return cut;
}

FullWaveBeamwidths beamwidths(const std::vector<CutSample>& cut) {
  constexpr double kHalfPowerDb = -3.0103;  // 10 log10(1/2)
  constexpr double kTenDb = -10.0;
  return {cut_full_width_deg(cut, kHalfPowerDb), cut_full_width_deg(cut, kTenDb)};
}

}  // namespace

ProbeRecord read_probe(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the probe file " + file.string());
  ProbeRecord record;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '%') continue;
    std::istringstream fields(line);
    double time = 0.0;
    double value = 0.0;
    if (!(fields >> time >> value)) throw std::runtime_error("the probe file " + file.string() + " has a bad line");
    record.time_s.push_back(time);
    record.value.push_back(value);
  }
  if (record.time_s.size() < 2) throw std::runtime_error("the probe file " + file.string() + " holds no samples");
  return record;
}

std::complex<double> spectrum_at(const ProbeRecord& record, double frequency_hz) {
  std::complex<double> sum{0.0, 0.0};
  for (size_t i = 0; i < record.time_s.size(); ++i) {
    sum += record.value[i] * std::polar(1.0, -2.0 * kPi * frequency_hz * record.time_s[i]);
  }
  return sum * (record.time_s[1] - record.time_s[0]);
}

double reflection_from_voltage_planes(const std::array<std::complex<double>, 3>& voltage) {
  const auto& [v1, v2, v3] = voltage;
  const std::complex<double> half_sum = (v1 + v3) / (2.0 * v2);  // cos(beta d)
  // x = cos(beta d) - j sin(beta d); the principal root keeps sin(beta d) > 0.
  const std::complex<double> x = half_sum - std::complex<double>(0.0, 1.0) * std::sqrt(1.0 - half_sum * half_sum);
  const std::complex<double> incident = (v2 - v1 / x) / (x - 1.0 / x);
  const double reflection = std::abs(v1 - incident) / std::abs(incident);
  if (!std::isfinite(reflection)) {
    throw std::runtime_error("the port's voltage planes cannot separate the incident wave from the reflected one");
  }
  return reflection;
}

FarField read_far_field(const std::filesystem::path& file) {
  // HDF5 prints its own error stack on stderr unless told not to.
  hdf5().H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  const Handle h5(hdf5().H5Fopen(file.c_str(), kReadOnly, H5P_DEFAULT), hdf5().H5Fclose);
  if (!h5.valid()) fail(file, "cannot be opened");
  FarField far_field;
  std::vector<hsize_t> dims;
  far_field.theta_deg = in_degrees(read_dataset(h5.get(), file, "/Mesh/theta", dims));
  far_field.phi_deg = in_degrees(read_dataset(h5.get(), file, "/Mesh/phi", dims));
  far_field.frequencies_hz = read_attribute(h5.get(), file, "/nf2ff", "Frequency");
  for (size_t n = 0; n < far_field.frequencies_hz.size(); ++n) {
    std::vector<double> power = read_dataset(h5.get(), file, "/nf2ff/P_rad/FD/f" + std::to_string(n), dims);
    if (dims.size() != 2 || dims[0] != far_field.phi_deg.size() || dims[1] != far_field.theta_deg.size()) {
      fail(file, "has a power density of another size than its angles");
    }
    far_field.power.push_back(std::move(power));
  }
  return far_field;
}

std::optional<double> cut_full_width_deg(const std::vector<CutSample>& cut, double level_db) {
  for (size_t i = 1; i < cut.size() && cut[i - 1].angle_deg < kBoresightSpanDeg; ++i) {
    if (cut[i].relative_db <= level_db) {
      const CutSample& inside = cut[i - 1];
      const CutSample& outside = cut[i];
      const double share = (inside.relative_db - level_db) / (inside.relative_db - outside.relative_db);
      const double angle = inside.angle_deg + share * (outside.angle_deg - inside.angle_deg);
      if (angle > kBoresightSpanDeg) return std::nullopt;
      return 2.0 * angle;
    }
  }
  return std::nullopt;
}

FullWaveFrequency frequency_result(const FarField& far_field, size_t index, double frequency_ghz, double reflection) {
  const std::vector<double>& power = far_field.power.at(index);
  const size_t thetas = far_field.theta_deg.size();
  std::vector<double> theta_rad = far_field.theta_deg;
  for (double& angle : theta_rad) angle /= kDegreesPerRadian;
  std::vector<double> phi_rad = far_field.phi_deg;
  for (double& angle : phi_rad) angle /= kDegreesPerRadian;
  const std::vector<double> theta_weights = trapezoid_weights(theta_rad);
  const std::vector<double> phi_weights = trapezoid_weights(phi_rad);
  // The sphere's power over r^2: four quarters of phi.
  double radiated = 0.0;
  for (size_t p = 0; p < phi_rad.size(); ++p) {
    for (size_t t = 0; t < thetas; ++t) {
      radiated += power[p * thetas + t] * std::sin(theta_rad[t]) * theta_weights[t] * phi_weights[p];
    }
  }
  radiated *= 4.0;
  const double directivity = 4.0 * kPi * power[0] / radiated;
  const double mismatch = 1.0 - reflection * reflection;

  FullWaveFrequency result;
  result.frequency_ghz = frequency_ghz;  // as asked: the file holds it in single precision
  result.s11_db = 2.0 * to_db(reflection);  // 20 log10 of the magnitude
  result.directivity_dbi = to_db(directivity);
  result.realized_gain_dbi = to_db(directivity * mismatch);
  result.h_cut = cut_at(far_field, index, 0);
  result.e_cut = cut_at(far_field, index, phi_rad.size() - 1);
  result.e_plane = beamwidths(result.e_cut);
  result.h_plane = beamwidths(result.h_cut);
  return result;
}

}  // namespace kalven::simulation
