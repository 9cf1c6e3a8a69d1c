#pragma once
// The print engine's own part of printing delivery notes, for the benchmarks that set a program's
// print run beside it: every note's rows and figures read beforehand, then only the engine lays
// out and prints them.

#include "printing/BillPrint.h"
#include "printing/ReportTemplate.h"
#include "printing/ui_Report.h"

#include <vector>

namespace vorda::bench {

struct PreparedNote {
    ReportRows rows;
    BillPrintValues values;
};

inline std::vector<PreparedNote> PrepareNotes(Db &db, const QByteArray &templateBytes,
                                              const std::vector<qint64> &ids)
{
    ReportTemplate t;
    ParseReportTemplate(templateBytes, &t);
    const QStringList fields = ReportTemplateFields(t);
    std::vector<PreparedNote> prepared;
    for (qint64 id : ids)
        prepared.push_back({ReadBillPrintRows(db, 103, PrintAllData, id, true, fields),
                            ReadBillPrintValues(db, 103, id)});
    return prepared;
}

inline void PrintPrepared(Report &report, const std::vector<PreparedNote> &notes)
{
    for (const PreparedNote &p : notes) {
        report.ResetParameters();
        report.DetailGrid()->setRecordset(p.rows);
        for (const auto &[name, text] : p.values.texts)
            report.SetParameter(name, text);
        for (const auto &[name, number] : p.values.numbers)
            report.SetParameter(name, number);
        report.Print(false);
    }
}

} // namespace vorda::bench
