#pragma once
/*
 * The plugin interface of VORDA.
 *
 * A plugin is a shared library (on Linux a ".so" file) placed in the folder "plugins/" under the
 * program folder or in any subfolder of it. Every file whose name contains ".so" (in any letter
 * case) is tried, files of a folder before those of its subfolders. The program loads the
 * plugins once after the login, gives each one an item in its menu "插件", and releases them when
 * it ends.
 *
 * A plugin exports two functions with C linkage and the platform's ordinary C calling
 * convention, under exactly these names:
 *
 *   const char16_t *GetCaption(void *app);
 *       Returns the caption of the plugin's menu item as a zero-terminated UTF-16 text. The text
 *       stays owned by the plugin; the program copies it at once. A null pointer is an empty
 *       caption.
 *
 *   void ShowDLLForm(void *app, const char16_t *caption, const char16_t *connection);
 *       Called on the program's GUI thread when the user picks the plugin's menu item; the
 *       program waits until it returns. caption is the text GetCaption gave; connection
 *       describes the open database so that the plugin can open a connection of its own: the
 *       path of the SQLite file, or a PostgreSQL connection description ("host=… dbname=…" or
 *       "postgresql://…"). It never contains a password: a plugin reaching a PostgreSQL server
 *       takes its password from libpq's own sources (PGPASSWORD, ~/.pgpass). Empty texts are
 *       passed as null pointers. Both texts are valid only during the call.
 *
 * app is the program's QApplication object as an opaque pointer. A plugin that is not written
 * with the same Qt must treat it as an opaque value.
 *
 * A library without GetCaption is reported to the user and not loaded; the other plugins load
 * all the same. A library without ShowDLLForm gets its menu item, which shows "加载插件错误！"
 * when it is picked.
 *
 * A library that makes the program crash while it is loaded (in its initialisation or in
 * GetCaption) is skipped at the next start with a message, and added to the list of libraries
 * not to load, setting.ini [PLUGINS] SKIP (file names or paths under plugins/, separated by
 * ","). Removing it from that list loads it again.
 *
 * Errors: a plugin must not let a C++ exception leave ShowDLLForm. When one does, and the plugin
 * was built with the same C++ runtime (GCC or Clang on Linux), the program catches it at the
 * call, shows "加载插件错误！" and keeps running; the plugin stays loaded and can be called
 * again. A crash inside a plugin (invalid memory access, abort) cannot be caught and ends the
 * program.
 */

#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef const char16_t *(*VordaGetCaptionFn)(void *app);
typedef void (*VordaShowDLLFormFn)(void *app, const char16_t *caption, const char16_t *connection);

#ifdef __cplusplus
}
#endif
