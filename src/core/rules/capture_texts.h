#pragma once

#include <string>
#include <string_view>

#include "core/codecs/output_format.h"

namespace rw {

// A date or time format in Qt's notation ("M/d/yy", "h:mm:ss AP") with every
// separator between its fields written as "." ("M.d.yy", "h.mm.ss AP"):
// punctuation outside quoted text becomes a dot; letters, digits, spaces and
// quoted text stay.
std::string WithDotSeparators(std::string_view format);

// A time format in Qt's notation without its time-zone field and the blanks
// around it ("HH:mm:ss t" gives "HH:mm:ss"): the zone has no place in a
// file name or a stamp.
std::string WithoutTimeZone(std::string_view format);

// The stamp drawn into a captured still: date and time separated by one blank,
// the date or the time alone, or empty for no stamp.
std::string StampText(std::string_view dateText, std::string_view timeText, bool addDate,
                      bool addTime);

// The name a capture gets: date + "_" + time.
std::string CaptureName(std::string_view dateText, std::string_view timeText);

// Where the capture window saves a still: the output folder, a "/" after it
// when it has none, the capture name and the format's extension.
std::string StillFilePath(std::string_view folder, std::string_view dateText,
                          std::string_view timeText, OutputFormat format);

// The capture window's size rules: never below 680 x 300; the output folder
// field as wide as the window less 185 pixels; the format list 75 pixels from
// the right edge.
struct CaptureWindowLayout {
    int width;
    int height;
    int directoryEditWidth;
    int formatListLeft;
};
CaptureWindowLayout LayOutCaptureWindow(int width, int height);

}  // namespace rw
