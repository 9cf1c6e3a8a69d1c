#pragma once
// The platform's printer dialog answered as a user who prints to a PDF file: "Print to File (PDF)"
// picked from its list of printers, the file named, OK. The print then goes through the real
// QPrinter the dialog set up, not through the test printer; and what a PDF's text layer must
// hold: the characters that were drawn, in any order, blanks aside.

#include "printing/ui_ReportRender.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace vorda::test {

// True when `d` was the printer dialog (and is now answered).
inline bool AnswerPrintToFile(QDialog &d, const QString &pdf)
{
    auto *dialog = qobject_cast<QPrintDialog *>(&d);
    if (!dialog)
        return false;
    auto *printers = d.findChild<QComboBox *>(QStringLiteral("printers"));
    auto *file = d.findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!printers || !file || printers->count() == 0) {
        ADD_FAILURE() << "the printer dialog has no printer list or file name";
        d.reject();
        return true;
    }
    // The platform puts its file printer last.
    const int toFile = printers->count() - 1;
    EXPECT_TRUE(printers->itemText(toFile).contains(QStringLiteral("PDF")))
        << printers->itemText(toFile);
    printers->setCurrentIndex(toFile);
    file->setText(pdf);
    dialog->accept();
    return true;
}

// The characters of a text without its blanks and line breaks, sorted: two texts with the same
// characters the same number of times give the same result, whatever their layout.
inline QString SortedCharacters(const QString &text)
{
    QList<uint> codes = text.toUcs4();
    codes.erase(std::remove_if(codes.begin(), codes.end(),
                               [](uint c) { return QChar::isSpace(c) || c == 0xfeff; }),
                codes.end());
    std::sort(codes.begin(), codes.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()), codes.size());
}

// Every text the layout paints, over all its pages.
inline QString DrawnText(const ReportLayout &layout)
{
    QStringList texts;
    for (int page = 0; page < layout.pageCount(); ++page)
        for (const ReportLayout::PaintedText &t : layout.pageTexts(page))
            texts << t.text;
    return texts.join(QLatin1Char('\n'));
}

// Characters a PDF viewer must never give back for common text: the radicals Qt's text maps
// put in place of ideographs, and the Extension A twin of 胶.
inline QString StrayCharacters(const QString &text)
{
    QString stray;
    for (const uint c : text.toUcs4())
        if ((c >= 0x2E80 && c <= 0x2FDF) || c == 0x3B35)
            stray += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
    return stray;
}

} // namespace vorda::test
