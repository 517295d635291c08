#pragma once

#include <QSize>

namespace rw::ui {

// The scale (at most 1) at which `picture` fits whole into `box`: 1 when it
// fits already, else the smaller of the two side ratios.
double FitScale(QSize picture, QSize box);
// `picture` fitted into `box` with its aspect ratio kept: unchanged when it
// fits, else scaled by FitScale and rounded, each side within 1..box.
QSize FitSize(QSize picture, QSize box);

}  // namespace rw::ui
