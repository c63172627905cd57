#pragma once
// Whole-pixel sampling: every destination pixel takes the colour of exactly one source pixel,
// rows and columns repeated when enlarging and dropped when reducing, no smoothing.

#include <vector>

// For each of `destination` pixels along one axis, the index of the source pixel it takes
// (0 .. source - 1). Empty when either length is not positive.
std::vector<int> SampleMap(int source, int destination);
