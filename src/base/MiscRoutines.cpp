/*
 * Builds the select-list fragment that puts the print parameters of cqprintpara in front of every
 * print query, picks a random hint from cqfriendhint, deletes the files of a folder, and answers
 * the platform routines with fixed results. The `sql` and `params` of GetPrintParaSQL belong
 * together: each kept row adds one placeholder and one bound value, in the same order. `renamed`
 * is needed to turn the generated aliases back into parameter names.
 */
#include "base/MiscRoutines.h"

#include "base/SqlValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace vorda {

namespace {

// A name as a quoted identifier: whatever it holds, it stays one alias.
QString quotedIdentifier(const QString &name)
{
    QString n = name;
    // Doubling each double quote keeps it inside the identifier, so a name such as a"b is written
    // "a""b" and cannot end the alias early.
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

PrintParaSql GetPrintParaSQL(Db &db)
{
    PrintParaSql out;
    out.sql = QStringLiteral("'' as 空白内容");
    Query q = db.query(QStringLiteral("select FName, FValue from cqprintpara"));
    while (q.next()) {
        const QString name =
            q.isNull(QStringLiteral("FName")) ? QString() : q.text(QStringLiteral("FName"));
        // A blank name or one holding a NUL character adds neither a column nor a parameter, so
        // the placeholders and `params` stay in step.
        if (name.trimmed().isEmpty() || name.contains(QChar(0)))
            continue;
        // The longest alias both engines keep whole.
        constexpr qsizetype kLongestAlias = 63;
        QString alias = name;
        // The limit counts UTF-8 bytes, not characters: a Chinese character takes three bytes, so
        // a name of 22 of them (66 bytes) is renamed. The counter grows only on renaming, so the
        // aliases are print_para_1, print_para_2, … in row order.
        if (name.toUtf8().size() > kLongestAlias) {
            alias = QStringLiteral("print_para_%1").arg(out.renamed.size() + 1);
            out.renamed.insert(alias, name);
        }
        // The value is only bound, never written into the statement; the cast makes each column
        // text on both engines.
        out.sql += QStringLiteral(",cast(? as text) as ") + quotedIdentifier(alias);
        out.params << (q.isNull(QStringLiteral("FValue")) ? QString()
                                                          : q.text(QStringLiteral("FValue")));
    }
    // The trailing comma lets the caller append its own columns directly; with no rows the
    // fragment is "'' as 空白内容,".
    out.sql += QLatin1Char(',');
    return out;
}

QString GetRandomFriendHint(Db &db)
{
    const int count =
        GetRecordCount(db, QStringLiteral("cqfriendhint"), QStringLiteral("finterid"), QString());
    // Widening to qint64 before adding 1 keeps the bound from overflowing. With no hints the bound
    // is 1, so n is always 0.
    const int n = static_cast<int>(QRandomGenerator::global()->bounded(qint64(count) + 1));
    return db.scalarText(QStringLiteral("select fhint from cqfriendhint where finterid=?"), {n})
        .trimmed();
}

void ClearFolder(const QString &folder)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // A link is removed as a link, whatever it points to; real folders stay.
        if (e.isSymLink() || !e.isDir())
            QFile::remove(e.absoluteFilePath());
    }
}

void SetShortDateFormat(const QString &format)
{
    Q_UNUSED(format);
}

QString GetSystemDir()
{
    return QString();
}

bool IsReportEngineRegistered()
{
    return true;
}

bool RegisterActiveXDll(const QString &libraryPath, bool registerFlag)
{
    Q_UNUSED(libraryPath);
    Q_UNUSED(registerFlag);
    return true;
}

} // namespace vorda
