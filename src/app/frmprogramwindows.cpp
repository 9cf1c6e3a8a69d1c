// The windows of the program, one registration per window: a function of the main window is
// offered (button and menu item) as soon as its window is registered here.
#include "app/frmfunctionwindows.h"

#include "bills/frmsalebill.h"
#include "db/frmmodpwd.h"
#include "db/frmuser.h"

namespace vorda {

void RegisterProgramWindows()
{
    RegisterModalWindow<TfrmUser>("TfrmUser");
    RegisterModalWindow<TfrmModPWD>("TfrmModPWD");
    RegisterModalWindow<TfrmSaleBill>("TfrmSaleBill");
}

} // namespace vorda
