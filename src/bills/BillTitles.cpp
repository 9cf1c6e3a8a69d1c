/*
 * Reads the title-settings rows of one title key and turns each usable row into a BillTitleLabel
 * for one of the header labels L1..L24. Rows come in the order the query returns them. Rows with
 * no usable number or text are skipped, and missing font fields fall back to defaults.
 */
#include "bills/BillTitles.h"

namespace vorda {

std::vector<BillTitleLabel> LoadBillTitles(Db &db, const QString &titleKey)
{
    std::vector<BillTitleLabel> labels;
    // An empty key returns no labels without querying. Every kind with titleKey "" gets none this
    // way.
    if (titleKey.isEmpty())
        return labels;
    Query q = db.query(QStringLiteral("select FItemID,FColID,fshowname,FFONTSIZE,FFONTSTYLE,"
                                      "FFONTNAME,FFONTCOLOR,FStr1 from picxGridsetting "
                                      "where ftablename=?"),
                       {titleKey});
    while (q.next()) {
        BillTitleLabel l;
        // A FColID that is no number gives 0, so the range check below drops the row.
        l.number = q.text(QStringLiteral("FColID")).trimmed().toInt();
        l.text = q.text(QStringLiteral("fshowname")).trimmed();
        if (l.text.isEmpty())
            l.text = q.text(QStringLiteral("FStr1"));
        if (l.number < 1 || l.number > kBillTitleLabelCount || l.text.isEmpty())
            continue;

        l.fontName = q.text(QStringLiteral("FFONTNAME")).trimmed();
        if (l.fontName.isEmpty())
            l.fontName = QStringLiteral("TAHOMA");
        bool ok = false;
        const int size = q.text(QStringLiteral("FFONTSIZE")).trimmed().toInt(&ok);
        // "12" gives 12; "1" (below 2), "" and "abc" (not a number) all give 8.
        l.fontSize = ok && size >= 2 ? size : 8;
        QString colour = q.text(QStringLiteral("FFONTCOLOR")).trimmed();
        if (colour.isEmpty())
            colour = QStringLiteral("BLACK");
        // The stored name is prefixed with "cl", so "RED" is looked up as "clRED" and a missing
        // colour as "clBLACK".
        l.colour = ColorFromText(QStringLiteral("cl") + colour);
        // The style names are found as written, case included.
        const QString style =
            QLatin1Char('[') + q.text(QStringLiteral("FFONTSTYLE")) + QLatin1Char(']');
        l.bold = style.contains(QLatin1String("fsBold"));
        l.italic = style.contains(QLatin1String("fsItalic"));
        l.underline = style.contains(QLatin1String("fsUnderline"));
        labels.push_back(l);
    }
    return labels;
}

} // namespace vorda
