#pragma once

#include <stdexcept>
#include <string>

namespace rw {

// An operation that cannot go on. The message is the text the user sees; the
// window layer shows it in a message box and the program goes on.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& userMessage) : std::runtime_error(userMessage) {}
};

}  // namespace rw
