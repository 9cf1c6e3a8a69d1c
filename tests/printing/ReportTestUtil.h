#pragma once
// Helpers of the report tests: PDF text through poppler's pdftotext, page pictures for a person to
// look at (VORDA_REPORT_SHOTS names a folder to write them to).

#include "printing/ui_Report.h"
#include "printing/ui_ReportRender.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace vorda::test {

// The text of a PDF file, in reading order with its layout ("-layout"), or with every word's box
// as XHTML ("-bbox").
inline QString pdfText(const QString &pdf, const QString &mode = QStringLiteral("-layout"))
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {mode, QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << "pdftotext is missing (Debian package poppler-utils, scripts/bootstrap)";
        return QString();
    }
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every painted text of every page.
inline QStringList paintedTexts(const ReportLayout &layout, int page = -1)
{
    QStringList out;
    for (int i = 0; i < layout.pageCount(); ++i) {
        if (page >= 0 && i != page)
            continue;
        for (const auto &t : layout.pageTexts(i))
            out << t.text;
    }
    return out;
}

inline void saveShots(Report &report, const QString &name, int maxPages = 3)
{
    const QString dir = qEnvironmentVariable("VORDA_REPORT_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    for (int i = 0; i < std::min(maxPages, report.PageCount()); ++i)
        report.PageImage(i, 110).save(
            QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name).arg(i + 1)));
}

} // namespace vorda::test
