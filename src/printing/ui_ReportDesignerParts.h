#pragma once
// What the designer's files share: lengths to a hundredth of a millimetre and the alignment
// choices, as the property panels and the detail columns offer them.

#include "printing/ReportTemplate.h"

#include <QString>

#include <cmath>
#include <utility>
#include <vector>

namespace vorda::designer {

// Lengths are kept to a hundredth of a millimetre, so a drag never writes 26.000000000000004.
inline double round2(double v)
{
    return std::round(v * 100) / 100;
}

inline std::vector<std::pair<QString, QString>> alignChoices()
{
    return {{"left", "左对齐"}, {"center", "居中"}, {"right", "右对齐"}};
}

inline QString alignKey(ReportAlign a)
{
    return a == ReportAlign::Left ? "left" : a == ReportAlign::Center ? "center" : "right";
}

inline ReportAlign alignOf(const QString &s)
{
    return s == QLatin1String("center")  ? ReportAlign::Center
           : s == QLatin1String("right") ? ReportAlign::Right
                                         : ReportAlign::Left;
}

} // namespace vorda::designer
