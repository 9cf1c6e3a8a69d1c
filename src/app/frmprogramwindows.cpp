// The windows of the program, one registration per window: a function of the main window is
// offered (button and menu item) as soon as its window is registered here.
#include "app/frmfunctionwindows.h"

#include "bills/frmsalebill.h"
#include "db/frmmodpwd.h"
#include "db/frmuser.h"
#include "db/frmcleardata.h"
#include "db/frmoperationrecord.h"

namespace vorda {

void RegisterProgramWindows()
{
    RegisterModalWindow<TfrmUser>("TfrmUser");
    RegisterModalWindow<TfrmModPWD>("TfrmModPWD");
    RegisterModalWindow<TfrmSaleBill>("TfrmSaleBill");
    RegisterMdiWindow<TfrmOperationRecord>("TfrmOperationRecord");
    RegisterModalWindow<TfrmClearData>("TfrmClearData");
}

} // namespace vorda
