/*
 * Checks that MotionStampText writes the default locale's short date and time until
 * UseDotSeparators is called, after which each of their separators comes out as a dot.
 */
#include "capture/date_time_texts.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace rw::ui {
namespace {

TEST(DateTimeTextsTest, TheLocalesSeparatorsUntilTheCaptureWindowSwitchesToDots) {
    if (DotSeparatorsInUse()) {
        GTEST_SKIP() << "another test in this process switched to dots already";
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime evening(QDate(2024, 12, 11), QTime(21, 5, 7));
    const QDateTime midnight(QDate(2024, 12, 11), QTime(0, 0));
    EXPECT_EQ(MotionStampText(evening), "12/11/24 9:05:07 PM");
    EXPECT_EQ(MotionStampText(midnight), "12/11/24");

    // From here on the slashes and colons become dots; exact midnight still gives the date alone,
    // while one second later the time returns as 12.00.01 AM.
    UseDotSeparators();
    EXPECT_EQ(MotionStampText(evening), "12.11.24 9.05.07 PM");
    EXPECT_EQ(MotionStampText(midnight), "12.11.24");
    EXPECT_EQ(MotionStampText(QDateTime(QDate(2024, 12, 11), QTime(0, 0, 1))),
              "12.11.24 12.00.01 AM");
    QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace rw::ui
