#pragma once
// The header labels of a bill window as the title settings make them: text and font per label,
// kept in picxGridsetting under the kind's title key (FColID n names the label Ln).

#include "base/Db.h"
#include "base/Numbers.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

struct BillTitleLabel {
    int number = 0; // 1..24: the label Ln
    QString text;
    QString fontName;          // "TAHOMA" when none is set
    int fontSize = 8;          // points; 8 when none is set or below 2
    std::optional<Rgb> colour; // none: the colour names no standard colour; the label keeps its own
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

inline constexpr int kBillTitleLabelCount = 24;

// The labels to change, one per settings row whose FColID is 1..24 and whose text (the trimmed
// fshowname, else FStr1) is not empty; other rows change nothing. Database errors propagate.
std::vector<BillTitleLabel> LoadBillTitles(Db &db, const QString &titleKey);

} // namespace vorda
