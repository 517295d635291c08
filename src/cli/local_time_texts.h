#pragma once

#include <chrono>
#include <string>

namespace rw::cli {

// The local date and time of a moment as captures name and stamp it:
// "13.12.2026" and "20.15.07".
struct LocalTimeTexts {
    std::string date;
    std::string time;
};
LocalTimeTexts LocalDateAndTime(std::chrono::system_clock::time_point when);

}  // namespace rw::cli
