/*
 * Each change of the box's text is judged in order: empty text ends the scan, a refusal is
 * reported once per scan, then a code long enough is looked up.
 */
#include "bills/BarcodeScan.h"

#include "base/SysParas.h"
#include "bills/SaleLineRules.h"

namespace vorda {

int ShortestBarcodeLength()
{
    bool ok = false;
    const int n = SysParas.tiaomaweishu.trimmed().toInt(&ok);
    // An unreadable length gives 0, so that any non-empty code is looked up.
    return ok ? n : 0;
}

BarcodeScan::Outcome BarcodeScan::changed(Db &db, const QString &text, bool allowed)
{
    const QString code = text.trimmed();
    if (code.isEmpty()) {
        ended();
        return {};
    }
    if (!allowed) {
        if (refused_)
            return {};
        refused_ = true;
        return {Step::Refuse, 0};
    }
    if (code.size() < ShortestBarcodeLength())
        return {};
    const std::optional<qint64> id = ProductIdByBarcode(db, code);
    if (!id)
        return {};
    return {Step::Add, *id};
}

} // namespace vorda
