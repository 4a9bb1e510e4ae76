// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artwork/ArtworkShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Answers how much of a pixel a disc, ring or radial mark covers. Each shape works out how far the
// pixel centre lies outside its edge, negative when inside, and EdgeCoverage turns that distance
// into opacity.
constexpr float DegreesPerHalfTurn = 180;

float Radians(float Degrees) { return Degrees * std::numbers::pi_v<float> / DegreesPerHalfTurn; }

}  // namespace

// Distances of -0.5, 0 and 0.5 give 1, 0.5 and 0.
float EdgeCoverage(float SignedDistance) { return std::clamp(0.5f - SignedDistance, 0.0f, 1.0f); }

float SmoothStep(float From, float To, float Value) {
  // From and To must differ, as their difference is the divisor.
  const float t = std::clamp((Value - From) / (To - From), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

float DistanceBetween(TArtPoint From, TArtPoint To) { return std::hypot(To.X - From.X, To.Y - From.Y); }

TArtPoint PointOnDial(TArtPoint Centre, float Radius, float AngleDegrees) {
  // Y grows downwards, hence the minus: angle 0 lands above Centre, 90 to its right.
  return {Centre.X + Radius * std::sin(Radians(AngleDegrees)), Centre.Y - Radius * std::cos(Radians(AngleDegrees))};
}

float DiscCoverage(TArtPoint Pixel, TArtPoint Centre, float Radius) {
  return EdgeCoverage(DistanceBetween(Pixel, Centre) - Radius);
}

float RingCoverage(TArtPoint Pixel, TArtPoint Centre, float InnerRadius, float OuterRadius) {
  const float distance = DistanceBetween(Pixel, Centre);
  return std::min(EdgeCoverage(distance - OuterRadius), EdgeCoverage(InnerRadius - distance));
}

float RadialMarkCoverage(TArtPoint Pixel, TArtPoint Centre, float AngleDegrees, float InnerRadius, float OuterRadius,
                         float Width) {
  const float sine = std::sin(Radians(AngleDegrees));
  const float cosine = std::cos(Radians(AngleDegrees));
  const float dx = Pixel.X - Centre.X;
  const float dy = Pixel.Y - Centre.Y;
  // Turns the offset into the mark's own axes; at 90 degrees, along is dx and across is dy.
  const float along = dx * sine - dy * cosine;
  const float across = dx * cosine + dy * sine;
  const float outside = std::max({std::abs(across) - Width / 2, InnerRadius - along, along - OuterRadius});
  return EdgeCoverage(outside);
}
