// Pairs of timings taken in alternation (ours, reference, ours, ...) so that a
// change of machine load hits both alike, and the lines that report them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace wendrilo::bench {

struct Samples {
  std::vector<double> ours;
  std::vector<double> reference;
};

inline double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

inline double median(const std::vector<double>& values) { return quantile(values, 0.5); }

// The figure's spread (10th to 90th percentile of each side), then the line
// scripts read: RATIO <name> <ours> <reference> <ratio>, medians in one unit.
// Answers the ratio.
inline double report(const std::string& name, const char* unit, const Samples& samples) {
  const double ours = median(samples.ours);
  const double reference = median(samples.reference);
  std::printf("%s: %zu trials each, %s; ours p10-p90 %.2f-%.2f, reference p10-p90 %.2f-%.2f\n", name.c_str(),
              samples.ours.size(), unit, quantile(samples.ours, 0.1), quantile(samples.ours, 0.9),
              quantile(samples.reference, 0.1), quantile(samples.reference, 0.9));
  std::printf("RATIO %s %.2f %.2f %.2f\n", name.c_str(), ours, reference, ours / reference);
  std::fflush(stdout);
  return ours / reference;
}

}  // namespace wendrilo::bench
