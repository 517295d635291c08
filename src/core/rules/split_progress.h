#pragma once

#include <cstdint>

namespace rw {

// A time in 100 ns units as the splitter's progress bar counts it: whole
// seconds, rounded to the nearest, a half second to the even neighbour
// (2.5 s gives 2, 3.5 s gives 4). Negative times count as 0; times beyond the
// bar's int range give its largest value.
int SplitProgressSeconds(std::int64_t time100ns);

}  // namespace rw
