/*
 * Runs the whole database upgrade with the company's grid tweak and shows the success or failure
 * message box over the parent.
 */
#include "db/frmupgradedatabase.h"

#include "db/Upgrade.h"
#include "ui/GridLayout.h"
#include "ui/Msg.h"

namespace vorda {

bool UpgradeDatabaseWithMessages(Db &db, QWidget *parent)
{
    const bool ok = RunDatabaseUpgradeFromSettings(db, &ApplyCompanyGridTweak);
    if (ok)
        Msg::info(QString::fromUtf8(kUpgradeSucceededText), parent);
    else
        Msg::error(QString::fromUtf8(kUpgradeFailedText), parent);
    return ok;
}

} // namespace vorda
