// The flare of one principal plane of a pyramidal horn: how its slant
// radius, the aperture and guide dimensions and the axial length relate.
// All lengths in inches. The wall runs straight from guide/2 at the throat
// to aperture/2 at the aperture; extended, it meets the axis at the apex,
// a slant radius away from the aperture edge.
#pragma once

namespace kalven {

// Axial length spanned by a flare of slant radius `radius` from the aperture
// dimension down to the guide's: the apex lies sqrt(radius^2 - (aperture/2)^2)
// behind the aperture, the guide at the fraction (aperture - guide) / aperture
// of that distance. A radius below half the aperture is a domain error.
float flare_axial_length(float radius, float aperture, float guide);

// Axial distance from the apex to the aperture plane, sqrt(radius^2 -
// (aperture/2)^2), in double precision for the gain models. A radius below
// half the aperture leaves the flare no apex behind the aperture: a domain
// error of the square root.
double apex_distance(double radius, double aperture);

// Slant radius of a flare that spans `axial_length` from the guide dimension
// to the aperture dimension: the wall from guide/2 to aperture/2 over that
// length, extended to the apex.
float fitted_slant_radius(float axial_length, float aperture, float guide);

// Half-angle of a flare at its apex, degrees: asin(aperture / (2 radius)),
// the angle between the axis and the wall.
float flare_half_angle_deg(float radius, float aperture);

// Length of the flaring wall between throat and aperture along its center line.
float sidewall_length(float radius, float aperture, float guide);

}  // namespace kalven
