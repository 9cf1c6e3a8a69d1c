#!/usr/bin/env python3
"""Writes src/base/PinyinTables.cpp: the reading tables behind the pinyin search codes.

    scripts/gen_pinyin_tables.py [--unihan PATH] [--out PATH] [--report]

Source: Unihan_Readings.txt (Debian package unicode-data, plain or .bz2) with its kMandarin,
kXHC1983 and kHanyuPinyin fields; GBK codes are mapped to Unicode with Python's gbk codec.
Only the standard library is used. The output is committed, so a build never needs the package.

Two tables come out of it:

* The initials of the GB 2312 level-2 characters (plus five GBK characters and 后), keyed by
  the character. Search codes are what users type, so a character takes the initial of its
  common Mandarin reading: the first of kMandarin, and only for characters that kMandarin leaves
  out the first of kXHC1983, then of kHanyuPinyin. The letters of FIXED_INITIALS (the characters
  stored in upper case, the pinned ones and the extra keys) are part of stored codes and stay as
  they are. --report prints the letter totals beside those of the historic table.

* The syllable number of every GBK double-byte code (lead 0x81-0xFE, trail 0x40-0xFE): the
  number of the character's first listed reading in SYLLABLES, 0 when that reading is not
  spelled there (给 gěi) or when the character has no reading. Where the search code's letter
  of a character is given (a GB 2312 level-1 character by the range GB 2312 sorts it under, a
  level-2 character by the initials table), the first listed reading with that letter is taken
  (茄 qié rather than kMandarin's jiā), so its full pinyin and its search code begin alike. A few
  readings are pinned (SYLLABLE_PINS).
"""

import argparse
import bz2
import collections
import os
import sys
import unicodedata

# The syllable list, numbered from 1. Its order is fixed: stored full-pinyin codes and the
# character table refer to these numbers. v stands for ü; lüe and nüe are spelled lue and nue.
SYLLABLES = (
    "a ai an ang ao ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu ca cai can "
    "cang cao ce ceng cha chai chan chang chao che chen cheng chi chong chou chu chuai chuan "
    "chuang chui chun chuo ci cong cou cu cuan cui cun cuo da dai dan dang dao de deng di dian "
    "diao die ding diu dong dou du duan dui dun duo e en er fa fan fang fei fen feng fu fou ga "
    "gai gan gang gao ge ji gen geng gong gou gu gua guai guan guang gui gun guo ha hai han hang "
    "hao he hei hen heng hong hou hu hua huai huan huang hui hun huo jia jian jiang qiao jiao jie "
    "jin jing jiong jiu ju juan jue jun ka kai kan kang kao ke ken keng kong kou ku kua kuai kuan "
    "kuang kui kun kuo la lai lan lang lao le lei leng li lia lian liang liao lie lin ling liu "
    "long lou lu luan lue lun luo ma mai man mang mao me mei men meng mi mian miao mie min ming "
    "miu mo mou mu na nai nan nang nao ne nei nen neng ni nian niang niao nie nin ning niu nong "
    "nu nuan nue yao nuo o ou pa pai pan pang pao pei pen peng pi pian piao pie pin ping po pou "
    "pu qi qia qian qiang qie qin qing qiong qiu qu quan que qun ran rang rao re ren reng ri rong "
    "rou ru ruan rui run ruo sa sai san sang sao se sen seng sha shai shan shang shao she shen "
    "sheng shi shou shu shua shuai shuan shuang shui shun shuo si song sou su suan sui sun suo ta "
    "tai tan tang tao te teng ti tian tiao tie ting tong tou tu tuan tui tun tuo wa wai wan wang "
    "wei wen weng wo wu xi xia xian xiang xiao xie xin xing xiong xiu xu xuan xue xun ya yan yang "
    "ye yi yin ying yo yong you yu yuan yue yun za zai zan zang zao ze zei zen zeng zha zhai zhan "
    "zhang zhao zhe zhen zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zong "
    "zou zu zuan zui zun zuo"
).split() + ["", "ei", "m", "n", "dia", "cen", "nou", "jv", "qv", "xv", "lv", "nv"]

# Numbers no character may take: lia (俩 reads liang), the empty entry, and jv qv xv (pinyin
# writes ü after j, q and x as u).
UNUSED_SYLLABLES = {"lia", "", "jv", "qv", "xv"}

# Readings pinned by the stored codes where the reading the rules below pick differs.
SYLLABLE_PINS = {
    "行": "hang",
    "长": "zhang",
    "厦": "sha",
    "曾": "ceng",
    "缪": "miu",
    "俩": "liang",
    "倆": "liang",
    "嗯": "en",
    "嗲": "dia",
}

# Letter totals of the historic initials table, both cases together; only reported beside ours.
HISTORIC_TOTALS = dict(A=34, B=130, C=193, D=142, E=30, F=81, G=141, H=144, J=227, K=98, L=204,
                      M=154, N=77, O=5, P=106, Q=164, R=40, S=185, T=116, W=83, X=171, Y=268,
                      Z=221)

# Characters whose initial is stored in upper case, by letter.
UPPER_INITIALS = {
    "A": "桉螯铵", "B": "吡孢檗缤苄萆葆铋", "C": "苁豉", "D": "哚啶喋甙癜窦菪酊黛", "E": "莪",
    "F": "呋芙茯", "G": "呱枸胍胱膈苷钴", "H": "斛琥癀茴荟藿诃", "J": "婧槿橘肼蚧", "K": "匮喹",
    "L": "啉癃缧膦苓莨蓼蛎蠊靓", "M": "咪嘧茉莓蝥蟆鳗", "N": "喃脲萘", "P": "哌嘌杷枇泮珀癖螵",
    "Q": "嗪巯杞瞿祛羟芩芪荞", "R": "髯", "S": "噻痧羧鲨麝", "T": "佗肽", "W": "肟",
    "X": "溴缬芎逍酰醑鑫馨鳕", "Y": "吲妍怡橼瘀翳龈", "Z": "唑栀楂甾竺腙蟑赭跖酯",
}
# Keys besides the level-2 characters: five GBK characters outside GB 2312 (upper case) and 后,
# which the level-1 ranges always catch first.
EXTRA_INITIALS = {"啫": "Z", "噁": "E", "媞": "T", "焗": "J", "癥": "Z", "后": "h"}

# Initials pinned by the stored codes (lower case); the five o's are the only ones.
INITIAL_PINS = {
    "亍": "c", "丌": "j", "兀": "w", "丐": "g", "廿": "n", "卅": "s", "噩": "e", "匕": "b",
    "胤": "y", "馗": "k", "瑷": "a", "璇": "x", "噢": "o", "怄": "o", "瓯": "o", "耦": "o",
    "讴": "o",
}

GBK_LEADS = range(0x81, 0xFF)
GBK_TRAILS = range(0x40, 0xFF)

def default_unihan():
    for name in ("Unihan_Readings.txt", "Unihan_Readings.txt.bz2"):
        path = os.path.join("/usr/share/unicode", name)
        if os.path.exists(path):
            return path
    return "/usr/share/unicode/Unihan_Readings.txt"


def load_unihan(path):
    fields = ("kMandarin", "kXHC1983", "kHanyuPinyin")
    opener = bz2.open if path.endswith(".bz2") else open
    data = collections.defaultdict(dict)
    version = ""
    with opener(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("# Unicode version:"):
                version = line.split(":", 1)[1].strip()
            if line.startswith("#") or not line.strip():
                continue
            cp, field, value = line.rstrip("\n").split("\t", 2)
            if field in fields:
                data[chr(int(cp[2:], 16))][field] = value
    return data, version


def plain(reading):
    """Tone marks off, ü written v; lüe and nüe spelled lue and nue."""
    s = unicodedata.normalize("NFD", reading.lower())
    s = s.replace("u\u0308", "v")
    s = "".join(ch for ch in s if not unicodedata.combining(ch))
    return {"lve": "lue", "nve": "nue"}.get(s, s)


def readings(entry):
    """Plain readings in order of preference (kMandarin, kXHC1983, kHanyuPinyin), duplicates
    kept."""
    out = [plain(r) for r in entry.get("kMandarin", "").split()]
    for field in ("kXHC1983", "kHanyuPinyin"):
        for item in entry.get(field, "").split():
            out += [plain(r) for r in item.split(":", 1)[1].split(",")]
    return out


def gbk_char(lead, trail):
    try:
        c = bytes([lead, trail]).decode("gbk")
    except UnicodeDecodeError:
        return None
    return c if len(c) == 1 else None


# ---------------------------------------------------------------------------------------------
# Initials


def common_reading(entry):
    """The character's common Mandarin reading: the first of kMandarin, else the first of
    kXHC1983, else the first of kHanyuPinyin (the older fields only speak for characters that
    kMandarin leaves out)."""
    rs = readings(entry)
    return rs[0] if rs else None


def build_initials(data):
    keys = []
    for lead in range(0xD8, 0xF8):
        for trail in range(0xA1, 0xFF):
            c = gbk_char(lead, trail)
            if c is None:
                sys.exit("gen_pinyin_tables: GB 2312 code %02X%02X does not decode" % (lead, trail))
            keys.append(c)
    keys += list(EXTRA_INITIALS)

    fixed = {c: letter for letter, chars in UPPER_INITIALS.items() for c in chars}
    fixed.update(INITIAL_PINS)
    fixed.update(EXTRA_INITIALS)

    table = {}
    for c in keys:
        if c in fixed:
            table[c] = fixed[c]
            continue
        rs = readings(data.get(c, {}))
        if not rs:
            sys.exit("gen_pinyin_tables: no reading for %s U+%04X" % (c, ord(c)))
        # The letter o belongs to its pinned characters alone: another character read o (喔 ō)
        # takes its next listed reading (wō).
        rs = [r for r in rs if r[0] != "o"] or rs
        table[c] = rs[0][0]
    return table, fixed


# ---------------------------------------------------------------------------------------------
# Syllables


def row_has_syllables(lead, trail):
    if 0xA1 <= lead <= 0xA9 or lead == 0xFE:
        return False  # symbols, and the last row of compatibility forms
    if (0xAA <= lead <= 0xAF or 0xF8 <= lead <= 0xFD) and trail >= 0xA1:
        return False  # user-defined areas
    return True


# GB 2312 sorts its level-1 characters by reading: the letter of a code's range is the initial
# of the reading the standard files it under.
LEVEL1_RANGES = [
    ("A", 0xB0A1, 0xB0C4), ("B", 0xB0C5, 0xB2C0), ("C", 0xB2C1, 0xB4ED), ("D", 0xB4EE, 0xB6E9),
    ("E", 0xB6EA, 0xB7A1), ("F", 0xB7A2, 0xB8C0), ("G", 0xB8C1, 0xB9FD), ("H", 0xB9FE, 0xBBF6),
    ("J", 0xBBF7, 0xBFA5), ("K", 0xBFA6, 0xC0AB), ("L", 0xC0AC, 0xC2E7), ("M", 0xC2E8, 0xC4C2),
    ("N", 0xC4C3, 0xC5B5), ("O", 0xC5B6, 0xC5BD), ("P", 0xC5BE, 0xC6D9), ("Q", 0xC6DA, 0xC8BA),
    ("R", 0xC8BB, 0xC8F5), ("S", 0xC8F6, 0xCBF9), ("T", 0xCBFA, 0xCDD9), ("W", 0xCDDA, 0xCEF3),
    ("X", 0xCEF4, 0xD1B8), ("Y", 0xD1B9, 0xD4D0), ("Z", 0xD4D1, 0xD7F9),
]


def level1_letter(lead, trail):
    if trail < 0xA1:
        return None  # an extension character that merely sits in a level-1 row
    code = lead * 256 + trail
    for letter, first, last in LEVEL1_RANGES:
        if first <= code <= last:
            return letter
    return None


def first_reading(entry, letter):
    """The first listed reading, or the first one starting with letter when one does."""
    rs = readings(entry)
    if letter:
        for r in rs:
            if r[0].upper() == letter:
                return r
    return rs[0] if rs else None


def build_syllables(data, initials):
    number = {s: i + 1 for i, s in enumerate(SYLLABLES)}
    table = []
    lacking = []
    for lead in GBK_LEADS:
        for trail in GBK_TRAILS:
            c = gbk_char(lead, trail) if row_has_syllables(lead, trail) else None
            n = 0
            if c is not None:
                syllable = SYLLABLE_PINS.get(c)
                if syllable is None:
                    letter = level1_letter(lead, trail)
                    if letter is None and c in initials:
                        letter = initials[c].upper()
                    syllable = first_reading(data.get(c, {}), letter)
                if syllable in number and syllable not in UNUSED_SYLLABLES:
                    n = number[syllable]
                elif syllable is not None:
                    lacking.append((c, syllable))
            table.append(n)
    return table, lacking


# ---------------------------------------------------------------------------------------------
# Output


def c_string(s):
    return '"' + s + '"'


def write_cpp(path, version, initials, syllables):
    keys = sorted(initials, key=ord)
    out = []
    w = out.append
    w("// Generated by scripts/gen_pinyin_tables.py from Unihan_Readings.txt (Unicode %s)." % version)
    w("// Do not edit: change the script and run it again.")
    w("")
    w('#include "base/PinyinTables.h"')
    w("")
    w("namespace vorda::pinyin {")
    w("")
    w("// clang-format off")
    w("const char *const kSyllables[kSyllableCount + 1] = {")
    w('    "", // 0: no syllable')
    line = "   "
    for s in SYLLABLES:
        item = " " + c_string(s) + ","
        if len(line) + len(item) > 99:
            w(line)
            line = "   "
        line += item
    w(line)
    w("};")
    w("")
    w("const char16_t kInitialKeys[kInitialCount] = {")
    for i in range(0, len(keys), 12):
        w("    " + " ".join("0x%04X," % ord(c) for c in keys[i:i + 12]))
    w("};")
    w("")
    w("const char kInitialLetters[kInitialCount + 1] =")
    letters = "".join(initials[c] for c in keys)
    for i in range(0, len(letters), 90):
        w("    " + c_string(letters[i:i + 90]) + (";" if i + 90 >= len(letters) else ""))
    w("")
    w("const std::uint16_t kGbkSyllables[kGbkLeadCount * kGbkTrailCount] = {")
    per_line = len(GBK_TRAILS)
    for row, lead in enumerate(GBK_LEADS):
        w("    // %02X" % lead)
        values = syllables[row * per_line:(row + 1) * per_line]
        for i in range(0, len(values), 24):
            w("    " + "".join("%d," % v for v in values[i:i + 24]))
    w("};")
    w("// clang-format on")
    w("")
    w("} // namespace vorda::pinyin")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--unihan", default=default_unihan())
    ap.add_argument("--out", default=os.path.join(root, "src", "base", "PinyinTables.cpp"))
    ap.add_argument("--report", action="store_true",
                    help="list fixed initials away from the common reading, initials that differ from "
                         "the syllable, and characters without a syllable")
    args = ap.parse_args()
    if not os.path.exists(args.unihan):
        sys.exit("gen_pinyin_tables: %s not found (apt-get install unicode-data)" % args.unihan)
    if len(SYLLABLES) != 405 or len(set(SYLLABLES)) != 405:
        sys.exit("gen_pinyin_tables: the syllable list must hold 405 distinct entries")

    data, version = load_unihan(args.unihan)
    initials, fixed = build_initials(data)
    syllables, lacking = build_syllables(data, initials)
    write_cpp(args.out, version, initials, syllables)

    count = collections.Counter(v.upper() for v in initials.values())
    print("initials: %d keys, %d upper case; per letter (historic table in brackets):" % (
        len(initials), sum(v.isupper() for v in initials.values())))
    print("  " + ", ".join("%s %d (%d)" % (k, count[k], HISTORIC_TOTALS.get(k, 0))
                           for k in sorted(set(count) | set(HISTORIC_TOTALS))))
    used = set(syllables) - {0}
    print("syllables: %d non-zero of %d, %d numbers used" % (
        sum(1 for v in syllables if v), len(syllables), len(used)))
    if args.report:
        for c in sorted(fixed, key=ord):
            r = common_reading(data.get(c, {}))
            if r and r[0] != fixed[c].lower():
                print("  fixed %s U+%04X %s, common reading %s" % (c, ord(c), fixed[c], r))
        for c in sorted(initials, key=ord):
            code = c.encode("gbk")
            n = syllables[(code[0] - GBK_LEADS[0]) * len(GBK_TRAILS) + code[1] - GBK_TRAILS[0]]
            if n and SYLLABLES[n - 1][0] != initials[c].lower():
                print("  initial %s U+%04X %s, syllable %s" % (
                    c, ord(c), initials[c], SYLLABLES[n - 1]))
        for c, s in lacking:
            print("  no syllable %s U+%04X (%s)" % (c, ord(c), s))

if __name__ == "__main__":
    main()
