#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "ui/user_dialogs.h"

namespace rw::ui {

// Wraps an event handler so that an exception it throws is shown to the user
// right where it happened, instead of unwinding through the toolkit. The
// handler gets the signal's arguments when it takes them, none otherwise.
template <typename F>
auto Handler(F f) {
    return [f = std::move(f)](auto&&... args) {
        try {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>) {
                f(std::forward<decltype(args)>(args)...);
            } else {
                f();
            }
        } catch (const std::exception& e) {
            ShowError(e);
        }
    };
}

}  // namespace rw::ui
