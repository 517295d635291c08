#pragma once

#include <functional>

namespace rw {

// Runs work(firstRow, endRow) over [0, rows) split into contiguous bands, one
// per hardware thread (the caller's thread takes the first), when there are
// at least `minRowsToSplit` rows; otherwise in one call on the caller's thread.
// The bands never overlap, so work that writes only its own rows gives the same
// result as one call over all rows. An exception from any band is rethrown
// after every band has finished.
void ParallelRows(int rows, const std::function<void(int firstRow, int endRow)>& work,
                  int minRowsToSplit = 64);

}  // namespace rw
