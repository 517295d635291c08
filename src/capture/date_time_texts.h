#pragma once

#include <QDateTime>
#include <QString>

namespace rw::ui {

// The date and time texts of the capture windows, in the user's formats
// (short date, long time without its time zone). Once the video capture
// window has been opened, every later text uses "." between its fields, for
// the rest of the process. Thread-safe.
void UseDotSeparators();
bool DotSeparatorsInUse();

QString ShortDateText(const QDate& date);
QString LongTimeText(const QTime& time);

// The stamp of a motion recording: date, a blank and time, the time left
// out at exactly midnight.
QString MotionStampText(const QDateTime& when);

}  // namespace rw::ui
