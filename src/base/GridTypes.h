#pragma once
// Plain records shared by the grids, the class trees, the list items and the Excel export.
// They carry no widget types, so logic code can build and read them too.

#include <QMetaType>
#include <QString>

namespace vorda {

// A field name as grid columns are found by it: ASCII letters in upper case, nothing else
// changed ("fqty" finds the column of "FQTY").
inline QString FieldKey(const QString &field)
{
    QString out = field;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

// One picxGridsetting row while its column is shown; it travels with the column when the user
// drags the column elsewhere.
struct TCols {
    int FItemID = 0; // key of the picxGridsetting row; the layout is written back by it
    int FCOLID = 0;  // the column's fixed number within its grid
    int findex = 0;  // display position as stored
    QString ftablename;
    QString fshowname;
    QString ffieldname;
    int fwidth = 0;
    QString ftype;
    int falign = 0;    // -1 left, 0 centred, 1 right
    int FIsSave = 0;   // 0: a bill save writes this column
    int FReadOnly = 0; // 0: read-only in the bill editors, -1 (any other value): editable
    QString FCalc;
    QString FHint;
    QString FEDITORTYPE; // "edFloat", "edDateEdit", "edEditBtn", "edComboEdit" or empty
    int FNULL = 0;       // -1: must be filled before a bill is saved
    QString FSTR1;
    QString FSTR2;
    QString FSTR3;
    QString FSTR4;
    QString FSTR5;
};

// The data of one class-tree node.
struct TBases {
    int FClassID = 0;  // key of the row (FItemID, FClassID or FModuleID of its table)
    int FParentID = 0; // 0 for a root class
    QString FName;
    QString TableName;
    QString STR1;
    QString STR2;
    QString STR3;
};

// The data of one combo-box or list item.
struct TCombos {
    QString STR1;
    QString STR2;
    QString STR3;
    int INT1 = 0;
    int INT2 = 0;
    int INT3 = 0;
    double DBL1 = 0;
    double DBL2 = 0;
    double DBL3 = 0;
};

// An Excel export request. An empty FILENAME asks the user for one; SHEETNAME names the sheet
// and is proposed as the file name.
struct TSAVEGRID {
    QString FILENAME;
    QString SHEETNAME;
};

} // namespace vorda

Q_DECLARE_METATYPE(vorda::TBases)
Q_DECLARE_METATYPE(vorda::TCombos)
