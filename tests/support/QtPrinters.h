#pragma once
// Lets GoogleTest print Qt texts in failure messages; included into every test program.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

inline std::ostream &operator<<(std::ostream &os, const QStringList &l)
{
    return os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << l;
}
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << v.toString().toStdString();
}
