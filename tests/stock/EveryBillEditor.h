#pragma once
// The five bill windows that type lines by the same rules (delivery note, return, order, goods
// in, goods out), each made anew for a test, and a window shown as the active one.

#include "../bills/SaleBillWindowSupport.h"

#include "bills/frmorderbill.h"
#include "bills/frmsalebilltuihuo.h"
#include "stock/frminstockbill.h"
#include "stock/frmoutstockbill.h"

#include <functional>
#include <memory>
#include <vector>

namespace vorda::test {

struct BillEditorKind {
    const char *what;
    std::function<std::unique_ptr<TfrmBillEditor>()> make;
};

inline const std::vector<BillEditorKind> &EveryBillEditor()
{
    static const std::vector<BillEditorKind> kinds = {
        {"delivery note", [] { return std::make_unique<TfrmSaleBill>(); }},
        {"return", [] { return std::make_unique<TfrmSaleBillTuihuo>(); }},
        {"order", [] { return std::make_unique<TfrmOrderBill>(); }},
        {"goods in", [] { return std::make_unique<TfrmInStockBill>(); }},
        {"goods out", [] { return std::make_unique<TfrmOutStockBill>(); }},
    };
    return kinds;
}

} // namespace vorda::test
