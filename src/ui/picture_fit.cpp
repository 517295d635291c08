/*
 * Fit-to-box arithmetic: FitScale picks the shrink factor, and FitSize applies it with rounding.
 */
#include "ui/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace rw::ui {

double FitScale(QSize picture, QSize box) {
    // An empty picture gets scale 1, so there is no division by a zero side.
    if (picture.isEmpty() || (picture.width() <= box.width() && picture.height() <= box.height())) {
        return 1;
    }
    return std::min(static_cast<double>(box.width()) / picture.width(),
                    static_cast<double>(box.height()) / picture.height());
}

QSize FitSize(QSize picture, QSize box) {
    const double scale = FitScale(picture, box);
    if (scale >= 1) {
        return picture;
    }
    // Example: 400x100 into 200x200 gives scale 0.5 and 200x50; the clamp keeps a very thin side
    // from rounding to 0.
    return {std::clamp(static_cast<int>(std::lround(picture.width() * scale)), 1, box.width()),
            std::clamp(static_cast<int>(std::lround(picture.height() * scale)), 1, box.height())};
}

}  // namespace rw::ui
