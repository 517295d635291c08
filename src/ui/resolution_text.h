#pragma once

#include <QString>

namespace rw::ui {

// The whole number in a resolution field, or 100 when it does not hold one.
int ResolutionFromText(const QString& text);

}  // namespace rw::ui
