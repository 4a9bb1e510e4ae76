// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency response as a picture: magnitude, phase and group delay in
// three panels over a logarithmic frequency axis with a labelled grid.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/vsttool/ResponseMeasurement.h"

struct PlotCaption {
  // The plug-in's name, what its parameters show, and a line on the measurement.
  std::string Title;
  std::string Details;
  std::string Subtitle;
};

// Points in ascending frequency; writes a PNG image to the stream.
void WriteResponsePlot(const std::vector<ResponsePoint>& Points, double SampleRate, const PlotCaption& Caption,
                       std::ostream& Stream);
