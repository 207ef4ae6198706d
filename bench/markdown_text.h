// Number text for the markdown that the accuracy programs write.
#pragma once

#include <sstream>
#include <string>

namespace kalven {

// A number with a fixed count of decimals.
inline std::string fixed(double value, int decimals) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

}  // namespace kalven
