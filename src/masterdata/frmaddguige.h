#pragma once
// TfrmAddGuige, the product editor: adds one product to a category or edits one product, with
// its codes, names, units, prices, stock limits, packing quantity, weight, commission rate,
// linked properties, memo fields and photo.
//
// The caller sets l_IFNEW, l_ModelID ("0" for a new product), l_ClassID and l_ClassName, shows
// the dialog modally and reads l_IFOK: true only after the product was saved. The log entry the
// caller puts in l_Log is written with the product, in its transaction; the caller refreshes its
// list. The photo buttons store or clear the photo at once, in edit mode only, whatever the
// dialog ends with. The save and the photo buttons of an edit act on the product as the editor
// read it: one deleted or changed elsewhere since is refused with the typed input kept.

#include "masterdata/MasterRecords.h"
#include "masterdata/frmmastershared.h"

#include <QHash>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vorda {

class TfrmAddGuige : public TFormShowDialog {
    Q_OBJECT
public:
    explicit TfrmAddGuige(QWidget *parent = nullptr);

    bool l_IFNEW = true;
    QString l_ModelID = QStringLiteral("0");
    QString l_ClassID;
    QString l_ClassName;
    std::optional<ChangeLogEntry> l_Log;
    bool l_IFOK = false;

    // Window heights: the main fields only, and with the two extra groups.
    static constexpr int kCollapsedHeight = 300;
    static constexpr int kOpenedExpandedHeight = 520;
    static constexpr int kExpandedHeight = 530;

    void FormShow() override;
    void btnYESClick();
    void btnNOClick();
    void sbaddphotoClick();
    void sbclearphotoClick();
    void sbmore2Click();
    void LoadFieldCaptions();
    void LoadRecord();
    void ShowPhoto();
    void SavePhoto(const QString &fileName);

    // The edit of a cqproduct column (a QLineEdit, or the unit combo boxes), and its text.
    QWidget *field(const QString &column) const;
    QString fieldText(const QString &column) const;
    void setFieldText(const QString &column, const QString &text);
    // The label of a column's edit.
    QLabel *fieldLabel(const QString &column) const;

    QComboBox *edUnit = nullptr;
    QComboBox *edUnit2 = nullptr;
    QLabel *iphoto = nullptr;
    QToolButton *sbmore2 = nullptr;
    QToolButton *sbaddphoto = nullptr;
    QToolButton *sbclearphoto = nullptr;
    QGroupBox *gblink = nullptr;
    QGroupBox *gbkuozhan = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setExpandedHeight(int height);
    void showPicture(const QByteArray &contents);
    bool editing() const;

    ShownRow loaded_; // the product as LoadRecord read it: what the save and the photos act on

    QHash<QString, QWidget *> fields_;
    QHash<QString, QLabel *> labels_;
};

} // namespace vorda
