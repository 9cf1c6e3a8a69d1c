#include "db/GridSettings.h"

#include <stdexcept>

namespace vorda {

namespace {

// Whole number of a stored integer column read as text; nothing for NULL or other text.
std::optional<int> storedInt(const QVariant &v)
{
    bool ok = false;
    const int i = valueText(v).trimmed().toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

// A text bound as it is: an empty one is stored as '' and never as NULL.
QString textValue(const QString &t)
{
    return t.isNull() ? QStringLiteral("") : t;
}

std::optional<qint64> rowId(const QString &text)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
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
    if (!ok || a < -1 || a > 1)
        return QString();
    return GridAlignTexts().at(a + 1);
}

std::optional<int> GridAlignCode(const QString &text)
{
    const int i = static_cast<int>(GridAlignTexts().indexOf(text.trimmed()));
    return i < 0 ? std::nullopt : std::optional<int>(i - 1);
}

std::vector<GridSettingRow> LoadGridSettingRows(Db &db, const QString &gridKey)
{
    Query q = db.query(
        QStringLiteral("select FItemID, fshowname, fwidth, FReadOnly, falign, FNULL, FEDITORTYPE, "
                       "FStr1, FCOLID from picxGridsetting where ftablename=? and fsethide=0 "
                       "order by findex, FItemID"),
        {gridKey});
    std::vector<GridSettingRow> rows;
    while (q.next()) {
        GridSettingRow r;
        r.fitemid = q.text(QStringLiteral("FItemID"));
        r.fshowname = q.text(QStringLiteral("fshowname"));
        r.fwidth = q.text(QStringLiteral("fwidth"));
        // An empty FReadOnly reads as 0, as the grid layouts read it: the dialog shows the
        // column as the bill editors treat it, read-only.
        const QVariant readOnly = q.value(QStringLiteral("FReadOnly"));
        const std::optional<int> ro = readOnly.isNull() ? 0 : storedInt(readOnly);
        if (ro == 0)
            r.readOnly = true;
        else if (ro == -1)
            r.readOnly = false;
        r.align = GridAlignText(q.text(QStringLiteral("falign")));
        const QVariant required = q.value(QStringLiteral("FNULL"));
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
    struct Target {
        qint64 id;
        const GridSettingRow *row;
    };
    std::vector<Target> targets;
    for (const GridSettingRow &r : rows) {
        if (const auto id = rowId(r.fitemid))
            targets.push_back({*id, &r});
    }

    Db::Transaction t(db);
    // Five passes, as the dialog always wrote them: width, caption, read-only, alignment,
    // required.
    for (const Target &x : targets) {
        const QString typed = x.row->fwidth.trimmed();
        int width = 0;
        if (!typed.isEmpty()) {
            bool ok = false;
            width = typed.toInt(&ok);
            if (!ok)
                throw std::runtime_error(
                    QStringLiteral("宽度必须是整数：%1").arg(typed).toStdString());
        }
        db.exec(QStringLiteral("update picxGridsetting set fwidth=? where FItemID=?"),
                {width, x.id});
    }
    for (const Target &x : targets) {
        const QString caption = x.row->fshowname.trimmed();
        if (caption.isEmpty())
            continue;
        db.exec(QStringLiteral("update picxGridsetting set fshowname=? where FItemID=?"),
                {caption, x.id});
    }
    for (const Target &x : targets) {
        db.exec(QStringLiteral("update picxGridsetting set FReadOnly=? where FItemID=?"),
                {x.row->readOnly.value_or(false) ? 0 : -1, x.id});
    }
    for (const Target &x : targets) {
        const std::optional<int> align = GridAlignCode(x.row->align);
        if (!align)
            continue;
        db.exec(QStringLiteral("update picxGridsetting set falign=? where FItemID=?"),
                {*align, x.id});
    }
    for (const Target &x : targets) {
        db.exec(QStringLiteral("update picxGridsetting set FNULL=? where FItemID=?"),
                {x.row->required.value_or(false) ? -1 : 0, x.id});
    }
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
    return (t.isEmpty() ? QStringLiteral("Black") : t).toUpper();
}

std::vector<TitleSettingRow> LoadTitleSettingRows(Db &db, const QString &gridKey)
{
    Query q = db.query(
        QStringLiteral("select FItemID, FCOLID, fshowname, FFONTSIZE, FFONTNAME, FFONTCOLOR, "
                       "FFONTSTYLE, FStr1 from picxGridsetting where ftablename=? and fsethide=0 "
                       "order by findex, FItemID"),
        {gridKey});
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
    struct Target {
        qint64 id;
        const TitleSettingRow *row;
    };
    std::vector<Target> targets;
    for (const TitleSettingRow &r : rows) {
        if (const auto id = rowId(r.fitemid))
            targets.push_back({*id, &r});
    }

    Db::Transaction t(db);
    // Five passes: text, size, font name, colour, style.
    for (const Target &x : targets)
        db.exec(QStringLiteral("update picxGridsetting set fshowname=? where FItemID=?"),
                {textValue(TitleTextToStore(x.row->fshowname, x.row->FStr1)), x.id});
    for (const Target &x : targets)
        db.exec(QStringLiteral("update picxGridsetting set FFONTSIZE=? where FItemID=?"),
                {TitleFontSizeToStore(x.row->FFONTSIZE), x.id});
    for (const Target &x : targets)
        db.exec(QStringLiteral("update picxGridsetting set FFONTNAME=? where FItemID=?"),
                {TitleFontNameToStore(x.row->FFONTNAME), x.id});
    for (const Target &x : targets)
        db.exec(QStringLiteral("update picxGridsetting set FFONTCOLOR=? where FItemID=?"),
                {TitleFontColorToStore(x.row->FFONTCOLOR), x.id});
    for (const Target &x : targets)
        db.exec(QStringLiteral("update picxGridsetting set FFONTSTYLE=? where FItemID=?"),
                {textValue(x.row->FFONTSTYLE.trimmed()), x.id});
    t.commit();
}

} // namespace vorda
