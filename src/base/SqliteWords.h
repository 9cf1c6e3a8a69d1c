#pragma once
// The lists' search words on SQLite as one function of the connection:
//
//   has_word(word, c1, c2, …)
//
// is 1 when one of the values c1, c2, … holds `word`, else 0. Values are compared as SQLite's
// LIKE '%word%' compares them (LIKE_DOESNT_MATCH_BLOBS): a NULL or a blob never holds a word, a
// number is taken as its text, and the ASCII letters are equal without regard to case, every
// other character only to itself. A word without an ASCII letter is therefore found exactly
// where instr() finds it.
//
// A list searched for a word tests it in some forty columns of every line of a year: as forty
// LIKE or instr() tests that is over a microsecond per line, most of a list's time; the
// function reads each value once and looks for the word's bytes with memmem(), several times
// faster, with the same rows found.

struct sqlite3;

namespace vorda {

// The SQL name of the function.
inline constexpr const char *kSqliteHasWord = "has_word";

// Adds has_word() to a connection. Throws DbError when SQLite refuses it.
void RegisterSqliteWords(sqlite3 *db);

} // namespace vorda
