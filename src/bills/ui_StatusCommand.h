#pragma once
// A status command (sign back, re-open, mark as paid, void) on a stored bill as every window
// runs it, the bill windows, the bill lists and the finance documents alike: decided on the
// stored status (right, the shown bill, refusals, the question asked over `parent`), then run,
// a refusal found inside shown.

#include "bills/BillStatusService.h"

class QWidget;

namespace vorda {

// True when the status was changed. `bill` is the bill as the window or list row shows it.
// A refusal is shown over `parent`; with `refused` it is handed over instead, for a list that
// shows the bill as stored before it tells the refusal. Database errors propagate.
bool RunAskedStatusCommand(QWidget *parent, const BillTraits &traits, BillStatusCommand command,
                           const ShownBill &bill, QString *refused = nullptr);

} // namespace vorda
