/*
 * Splits a row range into bands, runs them on threads and joins every thread before any error is
 * rethrown.
 */
#include "core/image/parallel_rows.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace rw {

void ParallelRows(int rows, const std::function<void(int firstRow, int endRow)>& work,
                  int minRowsToSplit) {
    // hardware_concurrency may report 0, which the clamp raises to 1; there are never more than 16
    // bands.
    const int bands = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16);
    if (rows < minRowsToSplit || bands == 1) {
        if (rows > 0) {
            work(0, rows);
        }
        return;
    }
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(bands));
    std::vector<std::thread> threads;
    const auto run = [&](int band) {
        // The bounds come from integer division in 64 bits; for example, 100 rows in 3 bands give
        // [0, 33), [33, 66) and [66, 100).
        const int first = static_cast<int>(static_cast<long long>(rows) * band / bands);
        const int end = static_cast<int>(static_cast<long long>(rows) * (band + 1) / bands);
        try {
            work(first, end);
        } catch (...) {
            errors[static_cast<std::size_t>(band)] = std::current_exception();
        }
    };
    for (int band = 1; band < bands; ++band) {
        threads.emplace_back(run, band);
    }
    // The caller's thread runs band 0 while the other threads work.
    run(0);
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Only the exception of the lowest-numbered failing band is rethrown.
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

}  // namespace rw
