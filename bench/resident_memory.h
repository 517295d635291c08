#pragma once

#include <fstream>
#include <string>

namespace rw::bench {

// Resident memory of this process in MB (VmRSS, which the kernel gives in kB).
inline double ResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

}  // namespace rw::bench
