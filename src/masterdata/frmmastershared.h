#pragma once
// Small pieces the master-data windows share: the tree images, hints for cut-off cells, the
// permission test with its refusal box, and the way to the product import.

#include "ui/UnsavedWork.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class QAbstractItemView;
class QLabel;
class QWidget;

namespace vorda {

// A dialog that prepares itself when it is first shown (FormShow), after its opener has set its
// public fields. A database error while preparing is shown and the dialog stays open.
class TFormShowDialog : public QDialog {
    Q_OBJECT
public:
    virtual void FormShow() = 0;
    // Escape, the exit button and the close box end here.
    void reject() override;

protected:
    using QDialog::QDialog;
    void showEvent(QShowEvent *event) override;
    // An editor's fields typed since it was prepared are not dropped without the question
    // "是否保存": `save` stores the record and closes the dialog (accept), true when it did.
    void askBeforeDroppingWork(std::function<bool()> save);

private:
    bool shown_ = false;
    std::function<bool()> save_;
    UnsavedWork work_{[this] { return EditorTexts(*this); }};
};

// The tree image list of the class trees: 0/1 a class (closed/open), 21/22 a sub-class.
const QList<QIcon> &MasterTreeImages();

// The selection stays visible (in its active colours) when the view loses the focus.
void KeepSelectionVisible(QAbstractItemView &view);

// A cell too narrow for its text shows the whole text as a hint.
void ShowCutOffHints(QAbstractItemView &view);

// The photo buttons of the editors: the JPEG file the user picks ("" when cancelled or gone).
QString ChoosePhotoFile(QWidget *owner);
// Shows the file in `picture` and stores its contents at once through `store`, whose failure
// leaves the picture shown. False, with nothing shown or stored, when the file is no picture.
bool StorePhotoFile(const QString &fileName, QLabel *picture,
                    const std::function<void(const QByteArray &)> &store);
// After a photo's store or clear: a refusal ("" when done) is said, once the picture shows what is
// stored again (`showStored`): a photo that was not stored is not shown as set.
void SayPhotoRefused(QWidget *owner, const QString &refused,
                     const std::function<void()> &showStored);

// CheckPermission with the refusal box (information icon) when it says no.
bool Permitted(int permissionId, QWidget *parent);

// The Excel import of products into a category. False when the import is not part of this
// build; the browser then hides its import button.
bool ProductImportAvailable();
void OpenProductImport(QWidget *parent, const QString &classId, const QString &className);

} // namespace vorda
