/*
 * Runs a status command in three steps: decide it against the stored bill, ask the user when the
 * decision says so, then run it. Each refusal, from the decision or from the run, goes through one
 * lambda, either into `refused` or into a message box.
 */
#include "bills/ui_StatusCommand.h"

#include "base/DataModule.h"
#include "ui/Msg.h"

namespace vorda {

bool RunAskedStatusCommand(QWidget *parent, const BillTraits &traits, BillStatusCommand command,
                           const ShownBill &bill, QString *refused)
{
    const auto refuse = [&](const QString &message) {
        if (refused)
            *refused = message;
        else
            Msg::info(message, parent);
        return false;
    };
    Db &db = frmData->db();
    const BillStatusDecision decision = DecideStatusCommand(db, traits, command, bill);
    if (decision.kind == BillStatusDecision::Refused)
        return refuse(decision.message);
    // A declined question returns false with no message shown and `refused` left as it was.
    if (decision.kind == BillStatusDecision::Ask && !Msg::ask(decision.message, parent))
        return false;
    // Another workstation may have changed the bill since it was read.
    if (const QString refusal = RunStatusCommand(db, traits, command, bill); !refusal.isEmpty())
        return refuse(refusal);
    return true;
}

} // namespace vorda
