#pragma once
// The texts Qt itself puts on screen (standard buttons, file and print dialogs, context menus of
// edits) in Chinese, like the rest of the program.

class QCoreApplication;

namespace vorda {

// Loads Qt's own Chinese translation (qtbase_zh_CN from Qt's translation folder) into app, once.
// False when it is not installed: those texts then stay English and the program works as ever.
bool InstallQtTranslation(QCoreApplication &app);

// Makes Chinese (China) the default locale, whatever LANG says: calendars with Chinese day and
// month names and Monday first, number and date formats of the widgets created afterwards.
void UseChineseLocale();

} // namespace vorda
