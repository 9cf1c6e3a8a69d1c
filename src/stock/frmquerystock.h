#pragma once
// The stock on hand windows, one design in two frames: Tfrmquerystock, "仓库存货查询" of the main
// window (an MDI child, right 130710), and TfrmCPCStock, the same query as a modal dialog that the
// bill editors open for the product of a line (presetProduct). Stock is grouped by the display
// option, filtered by product name and size, zero rows removed on request, the quantity totalled
// in the footer and the grid exported.

#include "stock/StockOnHand.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vorda {

class DataGrid;

// The controls and handlers both windows share; the frame says where they differ.
class StockQueryView : public QWidget {
    Q_OBJECT
public:
    enum class Frame { Mdi, Dialog };
    StockQueryView(Frame frame, QWidget *parent);

    static constexpr int kMinWidth = 794;
    // The grid's columns.
    enum Col {
        ColDescription = 1,
        ColName,
        ColGuige,
        ColColor,
        ColPack,
        ColQty,
        ColUnit,
        ColBatch,
        ColStock,
        ColPlace,
        ColCount
    };

    QWidget *aptitle = nullptr;
    QLabel *ptitle = nullptr;
    QWidget *aptitle2 = nullptr;
    QWidget *aptitle3 = nullptr;
    QComboBox *edxinghao = nullptr;
    QComboBox *edguige = nullptr;
    QPushButton *sbsearch = nullptr;
    QWidget *Panel3 = nullptr;
    QComboBox *edxx = nullptr;
    QCheckBox *cb21 = nullptr;
    QPushButton *sbexcel = nullptr;
    DataGrid *advgrid = nullptr;

    void FormShow();
    void InitStockGrid();
    void sbsearchClick();
    void edxinghaoExit();
    void edguigeExit();
    void sbexcelClick();

    // The display option of edxx: an empty text is the full grouping whatever the item.
    StockGrouping grouping() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillNames();
    void setGuiges(const QStringList &guiges);

    Frame frame_;
};

class Tfrmquerystock : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmquerystock(QWidget *parent = nullptr);
    StockQueryView *view = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool shown_ = false;
};

class TfrmCPCStock : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCPCStock(QWidget *parent = nullptr);
    StockQueryView *view = nullptr;

    // The bill editors' way in: the product name and size the first search lists. The names are
    // kept by the show handler.
    Q_INVOKABLE void presetProduct(const QString &xinghao, const QString &guige);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool shown_ = false;
};

} // namespace vorda
