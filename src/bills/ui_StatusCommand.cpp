#include "bills/ui_StatusCommand.h"

#include "base/DataModule.h"
#include "ui/Msg.h"

namespace vorda {

bool RunAskedStatusCommand(QWidget *parent, const BillTraits &traits, BillStatusCommand command,
                           const ShownBill &bill)
{
    Db &db = frmData->db();
    const BillStatusDecision decision = DecideStatusCommand(db, traits, command, bill);
    if (decision.kind == BillStatusDecision::Refused) {
        Msg::info(decision.message, parent);
        return false;
    }
    if (decision.kind == BillStatusDecision::Ask && !Msg::ask(decision.message, parent))
        return false;
    const QString refusal = RunStatusCommand(db, traits, command, bill);
    if (!refusal.isEmpty()) {
        // Another workstation changed the bill since it was read.
        Msg::info(refusal, parent);
        return false;
    }
    return true;
}

} // namespace vorda
