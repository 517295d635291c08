/*
 * Reads a resolution field's text, allowing spaces around the number.
 */
#include "ui/resolution_text.h"

namespace rw::ui {
namespace {

constexpr int kDefaultResolution = 100;

}  // namespace

int ResolutionFromText(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : kDefaultResolution;
}

}  // namespace rw::ui
