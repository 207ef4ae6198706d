// Vector arithmetic on the fabrication points, mm.
#pragma once

#include <cmath>

#include "fabrication/horn_dimensions.h"

namespace kalven::fabrication {

inline Point2 operator+(Point2 p, Point2 q) { return {p.x + q.x, p.y + q.y}; }
inline Point2 operator-(Point2 p, Point2 q) { return {p.x - q.x, p.y - q.y}; }
inline Point2 operator*(double s, Point2 p) { return {s * p.x, s * p.y}; }
inline double dot(Point2 p, Point2 q) { return p.x * q.x + p.y * q.y; }
inline double length(Point2 p) { return std::hypot(p.x, p.y); }
inline Point2 unit(Point2 p) { return (1.0 / length(p)) * p; }
// The vector turned a quarter turn clockwise: the outward normal of a
// counter-clockwise outline's edge.
inline Point2 turned_clockwise(Point2 p) { return {p.y, -p.x}; }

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
