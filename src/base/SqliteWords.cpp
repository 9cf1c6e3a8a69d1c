#include "base/SqliteWords.h"

#include "base/Db.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace vorda {

namespace {

unsigned char foldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The word as searched: its bytes, the ASCII letters lower-cased when it has one.
struct Needle {
    std::string bytes;
    bool folds = false;
};

bool holds(const unsigned char *text, size_t size, const Needle &word)
{
    const size_t n = word.bytes.size();
    if (n == 0)
        return true;
    if (size < n)
        return false;
    if (!word.folds)
        return memmem(text, size, word.bytes.data(), n) != nullptr;
    // UTF-8 puts no byte under 0x80 inside a character of several bytes, so folding the ASCII
    // letters byte by byte folds them character by character, as LIKE does.
    const auto *w = reinterpret_cast<const unsigned char *>(word.bytes.data());
    for (size_t at = 0; at + n <= size; ++at) {
        if (foldAscii(text[at]) != w[0])
            continue;
        size_t i = 1;
        while (i < n && foldAscii(text[at + i]) == w[i])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

// The word's needle; false when SQLite has no memory for its text.
bool makeNeedle(sqlite3_value *word, Needle &needle)
{
    const auto *text = sqlite3_value_text(word);
    if (!text)
        return false;
    needle.bytes.assign(reinterpret_cast<const char *>(text),
                        static_cast<size_t>(sqlite3_value_bytes(word)));
    for (char &c : needle.bytes) {
        const auto u = static_cast<unsigned char>(c);
        const unsigned char folded = foldAscii(u);
        needle.folds = needle.folds || folded != u || (u >= 'a' && u <= 'z');
        c = static_cast<char>(folded);
    }
    return true;
}

void hasWord(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The word is the statement's bound value: SQLite keeps what was made of it for every row,
    // unless it is no constant of the statement; then it is made for this row alone.
    Needle made;
    const auto *word = static_cast<const Needle *>(sqlite3_get_auxdata(context, 0));
    if (!word) {
        if (!makeNeedle(argv[0], made)) {
            sqlite3_result_error_nomem(context);
            return;
        }
        sqlite3_set_auxdata(context, 0, new Needle(made),
                            [](void *p) { delete static_cast<Needle *>(p); });
        word = &made;
    }
    for (int i = 1; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_NULL || type == SQLITE_BLOB)
            continue;
        const unsigned char *text = sqlite3_value_text(argv[i]);
        if (!text)
            continue;
        if (holds(text, static_cast<size_t>(sqlite3_value_bytes(argv[i])), *word)) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}

} // namespace

void RegisterSqliteWords(sqlite3 *db)
{
    const int rc = sqlite3_create_function_v2(
        db, kSqliteHasWord, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
        hasWord, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromLatin1(kSqliteHasWord), QString::fromUtf8(sqlite3_errstr(rc)));
}

} // namespace vorda
