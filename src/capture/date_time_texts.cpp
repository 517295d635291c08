/*
 * Builds date and time strings from the system locale's short date and long time formats,
 * rewriting their separators through WithDotSeparators once a process-wide flag is set. The flag
 * is a single atomic that is only ever switched on.
 */
#include "capture/date_time_texts.h"

#include <QLocale>
#include <atomic>

#include "core/rules/capture_texts.h"

namespace rw::ui {
namespace {

std::atomic<bool> dotSeparators{false};

QString Dotted(const QString& format) {
    return QString::fromStdString(WithDotSeparators(format.toStdString()));
}

}  // namespace

void UseDotSeparators() {
    // Relaxed order is enough here because the flag guards no other data; a text built just before
    // the switch may still use the locale's own separators.
    dotSeparators.store(true, std::memory_order_relaxed);
}

bool DotSeparatorsInUse() {
    return dotSeparators.load(std::memory_order_relaxed);
}

QString ShortDateText(const QDate& date) {
    const QLocale locale;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    return locale.toString(date, DotSeparatorsInUse() ? Dotted(format) : format);
}

QString LongTimeText(const QTime& time) {
    const QLocale locale;
    const QString format = QString::fromStdString(
        WithoutTimeZone(locale.timeFormat(QLocale::LongFormat).toStdString()));
    return locale.toString(time, DotSeparatorsInUse() ? Dotted(format) : format);
}

QString MotionStampText(const QDateTime& when) {
    const QString date = ShortDateText(when.date());
    return when.time() == QTime(0, 0) ? date : date + " " + LongTimeText(when.time());
}

}  // namespace rw::ui
