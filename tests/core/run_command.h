#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace rw::test {

// What a shell command printed; a failing command fails the test.
inline std::string RunCommand(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, n);
        }
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    return output;
}

// Whether ImageMagick's convert is on the path.
inline bool HaveImageMagick() {
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

}  // namespace rw::test
