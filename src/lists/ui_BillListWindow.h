#pragma once
// The frame every list of past bills shares (sales bills, stock bills, finance documents): the
// title bands with the search fields, the bar with the kind selector and the buttons 新增, 删除,
// 导出 and 更多, the grid, and the ways a search starts (the button, a quick date, a new kind,
// Enter in "到"). A window of a kind of list adds its menu items and implements its handlers; the
// handlers that only differ by the kind's rights, editor and log module live here once.

#include "base/SaveStamp.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;

namespace vorda {

class DataGrid;
class Db;
class FieldListsReading;
class ListReading;
class QuickDateButton;

// Where a list's bills are stored: the table, the key column and the FType of the kind (0 for a
// table of one kind). Program constants.
struct ListedBillTable {
    const char *table;
    const char *keyColumn = "FInterID";
    int fType = 0;
};

struct BillListFrame {
    const char *objectName;
    const char *windowTitle;
    const char *title;        // the caption in aptitle
    const char *dateMenuName; // the object name of the quick-date menu
    QStringList kinds;        // the items of edtype
    bool subtotals = false;   // the check box 显示小计 after edtype
    bool footer = false;      // the grid's footer row shown from the start
    bool datesFirst = false;  // the dates before the search words in the search row
};

class BillListWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 794;

    QWidget *aptitle = nullptr;
    QWidget *aptitle2 = nullptr;
    QWidget *aptitle3 = nullptr;
    QComboBox *edsearchtext = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpto = nullptr;
    QuickDateButton *spkuaijie = nullptr;
    QPushButton *sbsearch = nullptr;
    QComboBox *edtype = nullptr;
    QCheckBox *cbshowxiaoji = nullptr;
    QPushButton *sbnewbill = nullptr;
    QPushButton *sbdelete = nullptr;
    QPushButton *sbexcel = nullptr;
    QPushButton *sbmore = nullptr;
    QMenu *pmmore = nullptr;
    DataGrid *advgrid = nullptr;

    virtual void FormShow() = 0;
    virtual void sbsearchClick() = 0;
    virtual void advgridDblClick() = 0;
    virtual void sbnewbillClick() = 0;
    virtual void sbdeleteClick() = 0;
    virtual void sbexcelClick() = 0;

    ~BillListWindow() override;

protected:
    BillListWindow(const BillListFrame &frame, QWidget *parent);

    // The read of the list into advgrid: a new search stops the one before, closing the window
    // stops it too.
    ListReading &listReading() { return *reading_; }
    // The bill `id` as the list read it (ListedBill): what its commands and prints act on.
    ShownBill listedBill(qint64 id);
    // After a command on the bill of `row` was done or refused (`refusal`, "" when it went
    // through): the refusal is told as tellRefusal tells it; otherwise, with `status`, the row's
    // status cell shows the stored status (a list that keeps the old status until the next
    // search passes false).
    void showStoredBill(int row, const ShownBill &listed, const ListedBillTable &table,
                        bool status = true, const QString &refusal = QString());

    QAction *addMenuItem(const char *name, const char *caption);

    // The end of every show: the title picture, the width, the kind `kindIndex` chosen without a
    // search of its own, the dates of the automatic search, then the search.
    void startList(int kindIndex);
    void loadTitlePicture();
    // The items of edsearchtext, read beside the window (FieldListsReading): what the user has
    // typed meanwhile stays.
    void fillSearchItems(std::function<QStringList(Db &db)> items);

    // A double-click's opening: the right (none when `right` is kNoRight), the log entry "编辑"
    // with the bill's number, then `open`.
    static constexpr int kNoRight = -1;
    void openBill(int right, const QString &logModule, const std::function<QString()> &billNo,
                  const std::function<void()> &open);
    // The same through the opener registered for the editor `editor`; a program without it says
    // so and opens nothing.
    void openRegisteredBill(const char *editor, const char *caption, int right,
                            const QString &logModule, const std::function<QString()> &billNo,
                            const QString &id);
    // 新增: the right, then the editor registered as a modal window, logged "新增" before it shows.
    void newBill(int right, const char *editor, const char *caption, const QString &logModule);
    // 删除 of the `listed` bill after its refusals: a bill stored otherwise since the list read it
    // is refused at once; `question` tells what else stops the delete and returns "" then, or
    // returns the question (the bill stored is the listed one then); `remove` deletes after a
    // Yes and returns its refusal. Any answer searches again; a bill stored otherwise is refused
    // as tellRefusal refuses it.
    void confirmDelete(const ShownBill &listed, const ListedBillTable &table,
                       const std::function<QString()> &question,
                       const std::function<QString()> &remove);
    // 导出 behind `right`.
    void exportList(int right);
    // The grid settings of the layout `gridKey`, shown under `caption`.
    void openListGridSetting(const QString &caption, const QString &gridKey);
    // Saves the widths and order of the grid's columns for every user: administrators only.
    void saveListLayout(const QString &logModule, const QString &memo);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Tells `refusal` ("" for none) of a command on the `listed` bill. A bill no longer stored as
    // listed (deleted, saved again elsewhere, another bill under its key) is searched for again
    // first, so its row goes or is read anew and never shows another bill's status under the
    // listed number; true then.
    bool tellRefusal(const ShownBill &listed, const ListedBillTable &table, const QString &refusal);
    // The list searched again after a command on a bill no longer stored as listed: no row stays
    // current, and `refusal` (when not "") is told followed by the sentence that the list now
    // shows what is stored.
    void searchAgainRefused(const QString &refusal);

    bool shown_ = false;
    std::unique_ptr<ListReading> reading_;
    std::unique_ptr<FieldListsReading> searchItems_;
};

} // namespace vorda
