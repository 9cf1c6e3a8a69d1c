#pragma once
// Typed work a window would drop (closing, paging to another record, starting a new one): the
// window keeps a fingerprint of its fields as they were last loaded or saved, and before it
// drops them asks "是否保存" when they differ. Nothing is asked when nothing changed.

#include <QString>

#include <functional>

class QWidget;

namespace vorda {

// The texts of every editable field under `root` (line edits, combo boxes, date edits, text
// edits, check boxes, spin boxes), in the order of the widget tree.
QString EditorTexts(const QWidget &root);

class UnsavedWork {
public:
    explicit UnsavedWork(std::function<QString()> fingerprint)
        : fingerprint_(std::move(fingerprint))
    {
    }

    // The fields as they are now are the loaded or saved ones.
    void markSaved() { saved_ = fingerprint_(); }
    bool changed() const { return fingerprint_() != saved_; }

    // True when the caller may drop the work: nothing changed, the user chose 不保存, or chose
    // 保存 and `save` stored it (true). 取消, or a save that did not store, keeps the work.
    bool mayDrop(QWidget *parent, const std::function<bool()> &save) const;

private:
    std::function<QString()> fingerprint_;
    QString saved_;
};

} // namespace vorda
