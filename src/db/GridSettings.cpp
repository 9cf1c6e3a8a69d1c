/*
 * Moves the grid column settings and the delivery-note header texts between picxGridsetting and
 * the row records the settings dialogs edit. Both loads read the offered rows of one grid key
 * through offeredRows and turn stored codes into dialog texts or check states. Both saves keep
 * only rows with a numeric ID and write one column at a time, in separate passes through
 * setColumn, inside one transaction. The administrator check runs after the transaction opens. The
 * title helpers hold the defaults a save applies to blank or unusable input.
 */
#include "db/GridSettings.h"

#include "base/Permission.h"
#include "base/SqlValues.h"

#include <stdexcept>

namespace vorda {

namespace {

// Whole number of a stored integer column read as text; nothing for NULL or other text.
std::optional<int> storedInt(const QVariant &v)
{
    // Parses the trimmed text as an int: " -1 " gives -1, while "1.5" or "x" give nothing.
    bool ok = false;
    const int i = valueText(v).trimmed().toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

// A text bound as it is: an empty one is stored as '' and never as NULL.
QString textValue(const QString &t)
{
    // Only a null QString is replaced; any other text, blank or not, passes unchanged.
    return t.isNull() ? QStringLiteral("") : t;
}

// The rows a save writes, with their keys: a row without an ID (the empty row of a key without
// settings) is skipped.
template <class Row>
std::vector<std::pair<qint64, const Row *>> keyedRows(const std::vector<Row> &rows)
{
    // The result points into `rows`, so the caller's vector must outlive it unchanged. A row whose
    // ID KeyFromText rejects is dropped.
    std::vector<std::pair<qint64, const Row *>> out;
    for (const Row &r : rows)
        if (const std::optional<qint64> id = KeyFromText(r.fitemid))
            out.emplace_back(*id, &r);
    return out;
}

// Sets one column of one settings row; `column` is a program constant.
void setColumn(Db &db, const char *column, const QVariant &value, qint64 id)
{
    // Only the value and the key are bound; the column name goes into the statement text.
    db.exec(QStringLiteral("update picxGridsetting set %1=? where FItemID=?")
                .arg(QLatin1String(column)),
            {value, id});
}

// The rows of the key that the settings dialogs offer, in their order.
Query offeredRows(Db &db, const char *columns, const QString &gridKey)
{
    // FItemID breaks ties between equal findex values, so rows keep the same order from load to
    // load.
    return db.query(QStringLiteral("select %1 from picxGridsetting where ftablename=? and "
                                   "fsethide=0 order by findex, FItemID")
                        .arg(QLatin1String(columns)),
                    {gridKey});
}

} // namespace

// --- grid column settings ---

QStringList GridAlignTexts()
{
    return {QStringLiteral("靠左"), QStringLiteral("居中"), QStringLiteral("靠右")};
}

QString GridAlignText(const QString &storedAlign)
{
    bool ok = false;
    const int a = storedAlign.trimmed().toInt(&ok);
    // Codes outside -1..1 and non-numeric text give an empty text, which a later save leaves
    // alone.
    if (!ok || a < -1 || a > 1)
        return QString();
    // Shifts the code to a list index: -1 gives index 0 "靠左", 0 gives "居中", and 1 gives "靠右".
    return GridAlignTexts().at(a + 1);
}

std::optional<int> GridAlignCode(const QString &text)
{
    const int i = static_cast<int>(GridAlignTexts().indexOf(text.trimmed()));
    // The reverse shift: "靠右" at index 2 gives code 1, and a text not in the list (index -1) gives
    // nothing.
    return i < 0 ? std::nullopt : std::optional<int>(i - 1);
}

std::vector<GridSettingRow> LoadGridSettingRows(Db &db, const QString &gridKey)
{
    Query q = offeredRows(
        db, "FItemID, fshowname, fwidth, FReadOnly, falign, FNULL, FEDITORTYPE, FStr1, FCOLID",
        gridKey);
    std::vector<GridSettingRow> rows;
    while (q.next()) {
        GridSettingRow r;
        r.fitemid = q.text(QStringLiteral("FItemID"));
        r.fshowname = q.text(QStringLiteral("fshowname"));
        r.fwidth = q.text(QStringLiteral("fwidth"));
        // An empty FReadOnly reads as 0, as the grid layouts read it: the dialog shows the
        // column as the bill editors treat it, read-only.
        const QVariant readOnly = q.value(QStringLiteral("FReadOnly"));
        // Only 0 ticks the box and only -1 clears it. Any other integer, or text that is not an
        // integer, leaves readOnly unset, so the dialog shows no check box.
        const std::optional<int> ro = readOnly.isNull() ? 0 : storedInt(readOnly);
        if (ro == 0)
            r.readOnly = true;
        else if (ro == -1)
            r.readOnly = false;
        r.align = GridAlignText(q.text(QStringLiteral("falign")));
        const QVariant required = q.value(QStringLiteral("FNULL"));
        // NULL reads as 0, meaning not required; -1 ticks the box, and any other value leaves
        // required unset.
        const std::optional<int> rq = required.isNull() ? 0 : storedInt(required);
        if (rq == -1)
            r.required = true;
        else if (rq == 0)
            r.required = false;
        r.FEDITORTYPE = q.text(QStringLiteral("FEDITORTYPE"));
        r.FStr1 = q.text(QStringLiteral("FStr1"));
        r.FCOLID = q.text(QStringLiteral("FCOLID"));
        rows.push_back(r);
    }
    return rows;
}

void SaveGridSettingRows(Db &db, const std::vector<GridSettingRow> &rows)
{
    // Collected before the transaction opens. With no keyed rows, the administrator check still
    // runs and the transaction commits with nothing written.
    const auto targets = keyedRows(rows);
    Db::Transaction t(db);
    RequireAdministrator(db);
    // Five passes, as the dialog always wrote them: width, caption, read-only, alignment,
    // required.
    for (const auto &[id, row] : targets) {
        // A blank width stores 0 and " 120 " stores 120. "12a" throws before the commit is
        // reached, so the whole save fails, including rows this pass already updated.
        const QString typed = row->fwidth.trimmed();
        int width = 0;
        if (!typed.isEmpty()) {
            bool ok = false;
            width = typed.toInt(&ok);
            if (!ok)
                throw std::runtime_error(
                    QStringLiteral("宽度必须是整数：%1").arg(typed).toStdString());
        }
        setColumn(db, "fwidth", width, id);
    }
    for (const auto &[id, row] : targets) {
        const QString caption = row->fshowname.trimmed();
        if (!caption.isEmpty())
            setColumn(db, "fshowname", caption, id);
    }
    for (const auto &[id, row] : targets)
        setColumn(db, "FReadOnly", row->readOnly.value_or(false) ? 0 : -1, id);
    for (const auto &[id, row] : targets) {
        if (const std::optional<int> align = GridAlignCode(row->align))
            setColumn(db, "falign", *align, id);
    }
    for (const auto &[id, row] : targets)
        setColumn(db, "FNULL", row->required.value_or(false) ? -1 : 0, id);
    t.commit();
}

// --- bill title texts ---

QStringList TitleFontNames()
{
    return {QStringLiteral("宋体"),     QStringLiteral("黑体"),   QStringLiteral("楷体"),
            QStringLiteral("微软雅黑"), QStringLiteral("Arial"),  QStringLiteral("Arial Black"),
            QStringLiteral("Tahoma"),   QStringLiteral("Verdana")};
}

QStringList TitleFontStyles()
{
    return {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline")};
}

QStringList TitleColorNames()
{
    return {QStringLiteral("Black"), QStringLiteral("Maroon"),  QStringLiteral("Green"),
            QStringLiteral("Olive"), QStringLiteral("Navy"),    QStringLiteral("Purple"),
            QStringLiteral("Teal"),  QStringLiteral("Gray"),    QStringLiteral("Silver"),
            QStringLiteral("Red"),   QStringLiteral("Lime"),    QStringLiteral("Yellow"),
            QStringLiteral("Blue"),  QStringLiteral("Fuchsia"), QStringLiteral("Aqua"),
            QStringLiteral("White")};
}

std::optional<Rgb> TitleColorRgb(const QString &name)
{
    const QString t = name.trimmed();
    for (const QString &n : TitleColorNames()) {
        if (t.compare(n, Qt::CaseInsensitive) == 0)
            return ColorFromText(QStringLiteral("cl") + n);
    }
    return std::nullopt;
}

QString TitleTextToStore(const QString &text, const QString &defaultText)
{
    const QString t = text.trimmed();
    // A blank text falls back to the trimmed default (FStr1), which may itself be empty.
    return t.isEmpty() ? defaultText.trimmed() : t;
}

QString TitleFontSizeToStore(const QString &size)
{
    const QString t = size.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    // Stored data may hold any text: whatever is not a usable size becomes the default rather
    // than stopping the save.
    if (!ok || n < 2)
        return QStringLiteral("8");
    return t;
}

QString TitleFontNameToStore(const QString &name)
{
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("Tahoma") : t;
}

QString TitleFontColorToStore(const QString &name)
{
    const QString t = name.trimmed();
    // The name is not checked against the sixteen names: "navy" stores "NAVY", and an unknown name
    // is also stored in upper case.
    return (t.isEmpty() ? QStringLiteral("Black") : t).toUpper();
}

std::vector<TitleSettingRow> LoadTitleSettingRows(Db &db, const QString &gridKey)
{
    Query q = offeredRows(
        db, "FItemID, FCOLID, fshowname, FFONTSIZE, FFONTNAME, FFONTCOLOR, FFONTSTYLE, FStr1",
        gridKey);
    std::vector<TitleSettingRow> rows;
    while (q.next()) {
        TitleSettingRow r;
        r.fitemid = q.text(QStringLiteral("FItemID"));
        r.FCOLID = q.text(QStringLiteral("FCOLID"));
        r.fshowname = q.text(QStringLiteral("fshowname"));
        r.FFONTSIZE = q.text(QStringLiteral("FFONTSIZE"));
        r.FFONTNAME = q.text(QStringLiteral("FFONTNAME"));
        r.FFONTCOLOR = q.text(QStringLiteral("FFONTCOLOR"));
        r.FFONTSTYLE = q.text(QStringLiteral("FFONTSTYLE"));
        r.FStr1 = q.text(QStringLiteral("FStr1"));
        rows.push_back(r);
    }
    return rows;
}

void SaveTitleSettingRows(Db &db, const std::vector<TitleSettingRow> &rows)
{
    const auto targets = keyedRows(rows);
    Db::Transaction t(db);
    RequireAdministrator(db);
    // Five passes: text, size, font name, colour, style.
    for (const auto &[id, row] : targets)
        setColumn(db, "fshowname", textValue(TitleTextToStore(row->fshowname, row->FStr1)), id);
    for (const auto &[id, row] : targets)
        setColumn(db, "FFONTSIZE", TitleFontSizeToStore(row->FFONTSIZE), id);
    for (const auto &[id, row] : targets)
        setColumn(db, "FFONTNAME", TitleFontNameToStore(row->FFONTNAME), id);
    for (const auto &[id, row] : targets)
        setColumn(db, "FFONTCOLOR", TitleFontColorToStore(row->FFONTCOLOR), id);
    for (const auto &[id, row] : targets)
        setColumn(db, "FFONTSTYLE", textValue(row->FFONTSTYLE.trimmed()), id);
    t.commit();
}

} // namespace vorda
