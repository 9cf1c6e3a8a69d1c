/*
 * Global data module pointer, and db(), which throws without an open connection.
 */
#include "base/DataModule.h"

namespace vorda {

TfrmData *frmData = nullptr;

Db &TfrmData::db()
{
    if (!connection_)
        throw DbError(QString(), QStringLiteral("no database connection"));
    return *connection_;
}

} // namespace vorda
