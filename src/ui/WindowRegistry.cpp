/*
 * Keeps the program's windows, menu actions and bill openers in name-keyed maps held in
 * function-local statics that are built on first use. Registering replaces whatever was stored
 * under the same name, and each Find function returns a pointer to the stored entry, or nullptr
 * when there is none.
 */
#include "ui/WindowRegistry.h"

#include <map>

namespace vorda {

namespace {

struct Registry {
    std::map<QString, ModalWindowFactory> modal;
    std::map<QString, MdiWindowFactory> mdi;
    std::map<QString, MenuAction> actions;
};

Registry &registry()
{
    static Registry r;
    return r;
}

template <class Map> const typename Map::mapped_type *find(const Map &map, const QString &key)
{
    const auto it = map.find(key);
    // std::map never moves its nodes, so this pointer stays valid until that key is erased.
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

void RegisterModalWindow(const QString &formClass, ModalWindowFactory factory)
{
    // Erasing the name from all three maps first keeps a form class in only one of them.
    // Re-registering "X" as modal drops its MDI entry.
    UnregisterWindow(formClass);
    registry().modal[formClass] = std::move(factory);
}

void RegisterMdiWindow(const QString &formClass, MdiWindowFactory factory)
{
    UnregisterWindow(formClass);
    registry().mdi[formClass] = std::move(factory);
}

void RegisterMenuAction(const QString &menuItem, MenuAction action)
{
    // Unlike the window registrations, this replaces only the action and leaves any window
    // registered under the same name.
    registry().actions[menuItem] = std::move(action);
}

void UnregisterWindow(const QString &name)
{
    registry().modal.erase(name);
    registry().mdi.erase(name);
    registry().actions.erase(name);
}

const ModalWindowFactory *FindModalWindow(const QString &formClass)
{
    return find(registry().modal, formClass);
}

const MdiWindowFactory *FindMdiWindow(const QString &formClass)
{
    return find(registry().mdi, formClass);
}

const MenuAction *FindMenuAction(const QString &menuItem)
{
    return find(registry().actions, menuItem);
}

} // namespace vorda

namespace vorda {

namespace {
std::map<QString, BillOpener> &billOpeners()
{
    static std::map<QString, BillOpener> openers;
    return openers;
}
} // namespace

void RegisterBillOpener(const QString &formClass, BillOpener opener)
{
    // An empty opener removes the entry rather than being stored.
    if (opener)
        billOpeners()[formClass] = std::move(opener);
    else
        billOpeners().erase(formClass);
}

const BillOpener *FindBillOpener(const QString &formClass)
{
    const auto it = billOpeners().find(formClass);
    return it == billOpeners().end() ? nullptr : &it->second;
}

} // namespace vorda
