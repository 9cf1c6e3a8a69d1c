#pragma once
// The functions the main window opens: caption, permission, way of opening, log action and
// the class of the window, one row per handler. The buttons, the menu items, the permission
// check and the operation-log entry of every opening all come from this one table; the windows
// themselves are registered by their modules (ui/WindowRegistry.h).

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

enum class OpenWay {
    Editor,          // modal bill editor: logged before it is shown
    GuardedEditor,   // the same, with a message instead of a crash when it cannot be started
    DialogLogBefore, // modal dialog, logged before it is shown
    DialogLogAfter,  // modal dialog, logged after it has closed
    DialogNoLog,     // modal dialog without a log entry
    Mdi,             // MDI child: one per class, brought to the front when open
};

struct FunctionDef {
    QString handler;               // objectName of the button or menu item ("btnX1", "N15")
    QString caption;               // its caption; trimmed, the module text of the log entry
    std::optional<int> permission; // none: no check; 0: administrators only
    OpenWay way;
    QString formClass; // the window it opens
    QString logAction; // "进入功能", "进入报表"; empty for no entry

    bool isModal() const { return way != OpenWay::Mdi; }
};

// Every function of the main window, in the order of the navigation table.
const std::vector<FunctionDef> &FunctionTable();
// The row of a handler, or nullptr.
const FunctionDef *FindFunction(const QString &handler);

// Menu items that stand for a button: (menu item, button). The item opens the button's function
// with the button's caption as module text.
struct MenuButtonLink {
    QString menuItem;
    QString button;
};
const std::vector<MenuButtonLink> &MenuButtonLinks();

// Group buttons and the function buttons of their group panels, row by row.
struct FunctionGroup {
    QString button;  // "btnsale"
    QString caption; // "销售管理"
    QString panel;   // "PSALE"
    std::vector<std::vector<QString>> rows;
};
const std::vector<FunctionGroup> &FunctionGroups();

} // namespace vorda
