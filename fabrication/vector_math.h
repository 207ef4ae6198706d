// Vector arithmetic on the fabrication points, mm: figures' for sheet points, here for points in space.
#pragma once

#include <cmath>

#include "fabrication/horn_dimensions.h"

namespace kalven::fabrication {

// Sheet points (Point2) take figures' point arithmetic.
using figures::dot;
using figures::length;
using figures::turned_clockwise;
using figures::unit;

inline Point3 operator+(Point3 p, Point3 q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
inline Point3 operator-(Point3 p, Point3 q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
inline Point3 operator*(double s, Point3 p) { return {s * p.x, s * p.y, s * p.z}; }
inline double dot(Point3 p, Point3 q) { return p.x * q.x + p.y * q.y + p.z * q.z; }
inline Point3 cross(Point3 p, Point3 q) {
  return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
inline double length(Point3 p) { return std::sqrt(dot(p, p)); }
inline Point3 unit(Point3 p) { return (1.0 / length(p)) * p; }

}  // namespace kalven::fabrication
