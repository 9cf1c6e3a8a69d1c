/*
 * Puts Qt's own Chinese texts and the Chinese default locale into effect. InstallQtTranslation
 * marks the application with a dynamic property once its translator is in, so later calls return
 * true without loading again.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vorda {

bool InstallQtTranslation(QCoreApplication &app)
{
    static const char *const kProperty = "vordaQtTranslation";
    if (app.property(kProperty).toBool())
        return true;
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // On failure the translator is deleted and the property stays unset, so a later call tries
        // again.
        delete translator;
        return false;
    }
    app.setProperty(kProperty, true);
    return true;
}

void UseChineseLocale()
{
    QLocale::setDefault(
        QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
}

} // namespace vorda
