#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "ui/user_dialogs.h"

namespace rw::ui {

namespace detail {

// Calls `f` with `args` when it takes them, with none otherwise. A function
// template of its own: inside Handler's lambda the call without arguments would
// not depend on the lambda's parameters, and a compiler may check it there for
// a handler that does take arguments.
template <typename F, typename... Args>
void CallHandler(const F& f, Args&&... args) {
    if constexpr (std::is_invocable_v<const F&, Args...>) {
        f(std::forward<Args>(args)...);
    } else {
        f();
    }
}

}  // namespace detail

// Wraps an event handler so that an exception it throws is shown to the user
// right where it happened, instead of unwinding through the toolkit. The
// handler gets the signal's arguments when it takes them, none otherwise.
template <typename F>
auto Handler(F f) {
    return [f = std::move(f)](auto&&... args) {
        try {
            detail::CallHandler(f, std::forward<decltype(args)>(args)...);
        } catch (const std::exception& e) {
            ShowError(e);
        }
    };
}

}  // namespace rw::ui
