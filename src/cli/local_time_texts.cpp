/*
 * Formats a moment in local time as day.month.year and hour.minute.second, dropping fractions of a
 * second before the conversion.
 */
#include "cli/local_time_texts.h"

#include <ctime>

namespace rw::cli {

LocalTimeTexts LocalDateAndTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(when));
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[32];
    char time[32];
    std::strftime(date, sizeof date, "%d.%m.%Y", &local);
    std::strftime(time, sizeof time, "%H.%M.%S", &local);
    return {date, time};
}

}  // namespace rw::cli
