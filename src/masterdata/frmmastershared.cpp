/*
 * Provides pieces the master-data windows share. TFormShowDialog runs FormShow once on its first
 * show, marks that state as saved, and on reject asks before dropping typed changes. There is a
 * cached class-tree icon list, view tweaks for inactive selection colours and hints on cut-off
 * cells, photo picking and storing, the permission check with its refusal box, and the entry to
 * the product import. CutOffHints is installed by ShowCutOffHints as a viewport filter owned by
 * its view.
 */
#include "masterdata/frmmastershared.h"

#include "base/Permission.h"
#include "base/SysParas.h"
#include "masterdata/frmsheetimport.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QPixmap>
#include <QShowEvent>
#include <QStyle>
#include <QToolTip>

namespace vorda {

namespace {

class CutOffHints : public QObject {
public:
    // Parented to the view, so the filter is destroyed with it.
    explicit CutOffHints(QAbstractItemView &view) : QObject(&view), view_(view) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false for every other event leaves them to the viewport's normal handling.
        if (event->type() != QEvent::ToolTip || watched != view_.viewport())
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = view_.indexAt(help->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = view_.visualRect(index);
        // The text fits when its width plus 6 px is at most the cell width: 94 px of text fits a
        // 100 px cell, 95 px does not. Returning true in both branches suppresses any other
        // tooltip for the viewport.
        if (!index.isValid() || text.isEmpty() ||
            view_.fontMetrics().horizontalAdvance(text) + 6 <= cell.width()) {
            QToolTip::hideText();
            return true;
        }
        // Passing the cell rect keeps the hint up only while the mouse stays inside that cell.
        QToolTip::showText(help->globalPos(), text, view_.viewport(), cell);
        return true;
    }

private:
    QAbstractItemView &view_;
};

} // namespace

void TFormShowDialog::showEvent(QShowEvent *event)
{
    if (!shown_) {
        shown_ = true;
        // markSaved runs after FormShow, even when it reported an error, so values FormShow filled
        // in form the baseline and are not counted as unsaved work.
        ReportErrors(this, [this] { FormShow(); });
        work_.markSaved();
    }
    QDialog::showEvent(event);
}

void TFormShowDialog::askBeforeDroppingWork(std::function<bool()> save)
{
    save_ = std::move(save);
}

void TFormShowDialog::reject()
{
    // Only when a save callback was registered and the dialog is still open. mayDrop returning
    // false keeps the dialog open.
    if (save_ && isVisible()) {
        if (!work_.mayDrop(this, save_))
            return;
        // When the save already accepted and closed the dialog, calling reject would overwrite its
        // Accepted result.
        if (result() == QDialog::Accepted && !isVisible())
            return; // saved and closed by the save
    }
    QDialog::reject();
}

const QList<QIcon> &MasterTreeImages()
{
    // Built once on the first call, which needs the QApplication style. Indices 2 to 20 stay null
    // icons.
    static const QList<QIcon> images = [] {
        QStyle *style = QApplication::style();
        QList<QIcon> list;
        for (int i = 0; i < 23; ++i)
            list << QIcon();
        list[0] = style->standardIcon(QStyle::SP_DirClosedIcon);
        list[1] = style->standardIcon(QStyle::SP_DirOpenIcon);
        list[21] = style->standardIcon(QStyle::SP_FileIcon);
        list[22] = style->standardIcon(QStyle::SP_FileLinkIcon);
        return list;
    }();
    return images;
}

void KeepSelectionVisible(QAbstractItemView &view)
{
    QPalette p = view.palette();
    // The inactive highlight colours are copied from the active ones, so the selection looks the
    // same after the view loses the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    view.setPalette(p);
}

void ShowCutOffHints(QAbstractItemView &view)
{
    view.viewport()->installEventFilter(new CutOffHints(view));
}

QString ChoosePhotoFile(QWidget *owner)
{
    const QString path =
        FileDialogs::getOpenFileName(owner, QStringLiteral("打开"), SysParas.ExePath,
                                     QStringLiteral("JPG格式 (*.JPG *.jpg *.jpeg)"));
    // Empty when the user cancelled or the chosen path no longer exists.
    return path.isEmpty() || !QFileInfo::exists(path) ? QString() : path;
}

bool StorePhotoFile(const QString &fileName, QLabel *picture,
                    const std::function<void(const QByteArray &)> &store)
{
    QFile file(fileName);
    // An unreadable file gives an empty array, which loadFromData rejects, so the function returns
    // false.
    const QByteArray contents = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QPixmap pixmap;
    // Only a picture is stored; anything else would show as nothing ever after.
    if (!pixmap.loadFromData(contents))
        return false;
    picture->setPixmap(pixmap);
    // An exception from store is caught here: the picture stays shown and true is still returned.
    try {
        store(contents);
    } catch (const std::exception &) {
    }
    return true;
}

void SayPhotoRefused(QWidget *owner, const QString &refused,
                     const std::function<void()> &showStored)
{
    if (refused.isEmpty())
        return;
    // The stored state is shown again before the box, because the message box blocks until
    // dismissed.
    showStored();
    Msg::info(refused, owner);
}

bool Permitted(int permissionId, QWidget *parent)
{
    if (CheckPermission(permissionId))
        return true;
    Msg::info(QString::fromUtf8(kNoPermissionText), parent);
    return false;
}

// The one place that opens the product import.
bool ProductImportAvailable()
{
    return true;
}

void OpenProductImport(QWidget *parent, const QString &classId, const QString &className)
{
    // The dialog lives on the stack and is destroyed once the modal run returns.
    TfrmImportProduct import(parent);
    import.l_ClassID = classId;
    import.l_ClassName = className;
    ModalDialogs::exec(import);
}

} // namespace vorda
