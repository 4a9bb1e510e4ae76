// SPDX-License-Identifier: GPL-3.0-or-later
// Soft-edged shapes as coverage of a pixel centre: 1 inside, 0 outside, a
// one-pixel ramp across the edge. Angles are in degrees from straight up,
// clockwise, as on the dial.
#pragma once

struct TArtPoint {
  float X = 0;
  float Y = 0;
};

// Coverage of a pixel whose centre lies SignedDistance outside a shape's edge.
float EdgeCoverage(float SignedDistance);
// 0 below From, 1 above To, smooth in between.
float SmoothStep(float From, float To, float Value);

float DistanceBetween(TArtPoint From, TArtPoint To);
TArtPoint PointOnDial(TArtPoint Centre, float Radius, float AngleDegrees);

float DiscCoverage(TArtPoint Pixel, TArtPoint Centre, float Radius);
float RingCoverage(TArtPoint Pixel, TArtPoint Centre, float InnerRadius, float OuterRadius);
// A mark along a radius: from InnerRadius to OuterRadius, Width across, square ends.
float RadialMarkCoverage(TArtPoint Pixel, TArtPoint Centre, float AngleDegrees, float InnerRadius, float OuterRadius,
                         float Width);
