#pragma once
// Pinyin codes of names, by which customers and products are found.
//
// The search code (FCSPYM, FXINGHAOPYM) has one character per UTF-16 code unit of the name:
// the initial of a Chinese character's Mandarin reading, every other character as typed. Its
// letter case is part of the stored codes: GB 2312 level-1 characters give upper-case initials,
// level-2 characters lower-case ones except a fixed set of 124 characters, so 张亍 is "Zc" and
// 张琥 "ZH". The full pinyin (FQUANPIN) spells each character's syllable in upper case.
//
// Both work on the GBK (code page 936) bytes of the text, as the stored codes were made; they
// throw std::runtime_error when Qt offers no GBK codec.

#include <QByteArray>
#include <QString>

namespace vorda {

// The search code of a text: per UTF-16 code unit, its GBK form's initial (GetPYInitial), or
// the code unit itself when there is none. The result is as long as the text.
QString GetPYIndexStr(const QString &text);

// The initial of the first character of a GBK byte string: an upper-case letter when its code
// (first byte * 256 + second byte, 0 standing in for a missing byte) lies in the level-1 ranges,
// else GetPYCodeOfChar() of the bytes read back as text; ' ' when there is no initial.
char GetPYInitial(const QByteArray &gbkText);

// The initial of the first UTF-16 code unit of a text from the table of characters the ranges
// do not cover; ' ' when the table has no entry for it (and for an empty text).
char GetPYCodeOfChar(const QString &text);

// Flags of GetFullPinyin.
enum FullPinyinFlag {
    PinyinSyllables = 1,    // whole syllables; without it, the first letter of each
    PinyinMarkUnmapped = 2, // "?" for a double-byte character without syllable or form
    PinyinKeepAll = 4,      // keep every single-byte and full-width character, not just 0-9 A-Z a-z
};

// The full pinyin of a text, cut to its first maxLen characters: syllables (or initials) in
// upper case; GBK number forms as digits (①⑽Ⅻ gives "11012"), Greek letters transcribed ("TH"
// for θ), full-width ASCII as plain ASCII in its own case; ASCII digits and letters upper-cased.
// Customers store GetFullPinyin(name.trimmed(), PinyinSyllables, 255).
QString GetFullPinyin(const QString &text, int flags, int maxLen);

} // namespace vorda
