/*
 * Printers that make GoogleTest show QString values as quoted text and QStringList values as
 * braced, comma-separated lists.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Lets GoogleTest print Qt texts in failure messages.
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text;
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *os << (i ? ", " : "") << list[i];
    }
    *os << '}';
}
