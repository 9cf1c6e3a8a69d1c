/*
 * Holds the main window's navigation data as three read-only tables, each built on its first call
 * into a function-local static: the function rows keyed by handler name, the menu items that stand
 * for buttons, and the group buttons with the handler names laid out row by row on their panels.
 * The references and pointers the accessors return stay valid until the program ends. FindFunction
 * searches the function table. The link and group tables name handlers that are meant to appear in
 * it, but nothing here checks that they do.
 */
#include "app/FunctionTable.h"

namespace vorda {

namespace {

// The two log-action texts the rows share. A row that passes QString() instead, as the last two
// rows do, gets an empty log action and so no log entry.
const QString kEnter = QStringLiteral("进入功能");
const QString kReport = QStringLiteral("进入报表");
// Used in a row's permission column where no check applies, so the column always reads as either a
// permission code or "none".
constexpr std::nullopt_t kNone = std::nullopt;

// Turns the UTF-8 literals of one table line into a FunctionDef, field by field. The log action is
// already a QString, since it is either one of the shared constants or empty.
FunctionDef row(const char *handler, const char *caption, std::optional<int> permission,
                OpenWay way, const char *formClass, const QString &log)
{
    return FunctionDef{QString::fromUtf8(handler),
                       QString::fromUtf8(caption),
                       permission,
                       way,
                       QString::fromUtf8(formClass),
                       log};
}

// Lists the rows in navigation order. Handlers are distinct, but one function may appear under two
// handlers. For example, btnX6 and btnB9 both open TfrmSMS with permission 180010, and
// NPRODUCTBALANCE opens the same editor class with the same permission as btnS1.
std::vector<FunctionDef> buildTable()
{
    using W = OpenWay;
    return {
        row("btnX1", "销售订单", 110110, W::Editor, "TfrmOrderBill", kEnter),
        row("btnX2", "开送货单", 110210, W::GuardedEditor, "TfrmSaleBill", kEnter),
        row("btnX3", "销售退货", 110310, W::Editor, "TfrmSaleBillTuihuo", kEnter),
        row("btnX4", "销售单据查找", kNone, W::Mdi, "Tfrmsalebillmanagement", kEnter),
        row("btnX5", "对 账 单", 110510, W::Mdi, "TfrmRptSale11", kReport),
        row("btnX6", "短信群发", 180010, W::Mdi, "TfrmSMS", kEnter),
        row("btnX10", "批量打印", 110213, W::DialogLogBefore, "TfrmSaleBatch", kEnter),
        row("btnX11", "批量签回", 110219, W::DialogLogBefore, "TfrmSaleBatchUpdateStatus", kEnter),
        row("btnF1", "销售收款", 110410, W::Editor, "TfrmSaleShoukuan", kEnter),
        row("btnF2", "收 入 单", 160010, W::Editor, "TfrmShouRuDan", kEnter),
        row("btnF3", "支 出 单", 160110, W::Editor, "TfrmZhiChuDan", kEnter),
        row("btnF4", "财务单据查找", kNone, W::Mdi, "Tfrmfinancebillmanagement", kEnter),
        row("btnS1", "产品进仓", 130010, W::Editor, "TfrmInStockBill", kEnter),
        row("btnS2", "产品出仓", 130110, W::Editor, "TfrmOutStockBill", kEnter),
        row("btnS10", "存货查询", 130710, W::Mdi, "Tfrmquerystock", kEnter),
        row("btnS11", "仓库单据查询", kNone, W::Mdi, "Tfrmckcpbillmanagement", kEnter),
        row("btnB1", "产品资料", 100010, W::Mdi, "TfrmProduct", kEnter),
        row("btnB2", "客户资料", 100310, W::Mdi, "TfrmCustomer", kEnter),
        row("btnB3", "职员资料", 100510, W::Mdi, "TfrmLinker", kEnter),
        row("btnB4", "权限管理", 0, W::DialogLogAfter, "TfrmUser", kEnter),
        row("btnB5", "财务设置", 100810, W::Mdi, "Tfrmcwset", kEnter),
        row("btnB6", "辅助设置", 100910, W::Mdi, "TfrmAssistant", kEnter),
        row("btnB7", "操作日志", 0, W::Mdi, "TfrmOperationRecord", kEnter),
        row("btnB8", "文档管理", 101310, W::Mdi, "Tfrmdoc", kEnter),
        row("btnB9", "短信群发", 180010, W::Mdi, "TfrmSMS", kEnter),
        row("btnB10", "公告管理", 101010, W::Mdi, "Tfrmgg", kEnter),
        row("btnR01", "客户销售汇总明细表", 115010, W::Mdi, "TfrmRptSale01", kReport),
        row("btnR02", "产品销售汇总明细表", 115110, W::Mdi, "TfrmRptSale02", kReport),
        row("btnR03", "业务员销售统计报表", 116110, W::Mdi, "TfrmRptSale20", kReport),
        row("btnR04", "司机送货汇总明细表", 116210, W::Mdi, "TfrmRptSale21", kReport),
        row("btnR05", "产品-客户销售汇总表", 115310, W::Mdi, "TfrmRptSale04", kReport),
        row("btnR06", "客户-产品销售汇总表", 115210, W::Mdi, "TfrmRptSale03", kReport),
        row("btnR07", "客户销售ABC分析表", 115410, W::Mdi, "TfrmRptSale05", kReport),
        row("btnR08", "产品销售ABC分析表", 115510, W::Mdi, "TfrmRptSale06", kReport),
        row("btnR09", "车号送货汇总明细表", 116310, W::Mdi, "TfrmRptSale22", kReport),
        row("btnR20", "销售订单统计分析表", 115610, W::Mdi, "TfrmRptSale07", kEnter),
        row("btnR21", "销售利润统计分析表", 115810, W::Mdi, "TfrmRptSale10", kReport),
        row("btnR30", "帐户余额统计报表", 165010, W::Mdi, "TfrmRptFinance01", kEnter),
        row("btnR31", "收入统计分析报表", 165110, W::Mdi, "TfrmRptFinance02", kEnter),
        row("btnR32", "支出统计分析报表", 165210, W::Mdi, "TfrmRptFinance03", kEnter),
        row("btnR33", "客户应收账款统计表", 115710, W::Mdi, "TfrmRptSale08", kEnter),
        row("btnR41", "产品收发存汇总表", 135010, W::Mdi, "TfrmRptCKCP01", kReport),
        row("btnR42", "产品进仓统计报表", 135110, W::Mdi, "TfrmRptCKCP02", kReport),
        row("btnR43", "产品出仓统计报表", 135210, W::Mdi, "TfrmRptCKCP03", kReport),
        row("btnR44", "库存存货警戒报表", 135310, W::Mdi, "TfrmRptCKCP04", kReport),
        row("systemsetting", "参数设置", 0, W::DialogLogAfter, "TFRMSYSSETTING", kEnter),
        row("mmodifypwd", "修改密码", kNone, W::DialogLogAfter, "TfrmModPWD", kEnter),
        row("mcleardata", "清空内置数据(初始化)", 0, W::DialogLogAfter, "TfrmClearData", kEnter),
        row("NYINGSHOUYUE", "应收账款余额(初始化)", 170210, W::Mdi, "TfrmINIyingshou", kEnter),
        row("NPRODUCTBALANCE", "产品盘点数据(初始化)", 130010, W::Editor, "TfrmInStockBill",
            kEnter),
        row("nabout", "关于软件", kNone, W::DialogNoLog, "TFRMABOUT", QString()),
        row("N15", "定制开发服务", kNone, W::DialogNoLog, "TFRMDINGZHI", QString()),
    };
}

} // namespace

const std::vector<FunctionDef> &FunctionTable()
{
    // Built on the first call only, and C++ makes this initialisation thread-safe. Later calls
    // return the same vector, which is never changed afterwards.
    static const std::vector<FunctionDef> table = buildTable();
    return table;
}

// Searches the rows one by one and compares handler names exactly, letter case included. For
// "btnX4" it returns the Mdi row with no permission that opens Tfrmsalebillmanagement; for "BTNX4"
// or an unknown name it returns nullptr. The pointer refers into the static table, so it stays
// valid for the program's life.
const FunctionDef *FindFunction(const QString &handler)
{
    for (const FunctionDef &def : FunctionTable())
        if (def.handler == handler)
            return &def;
    return nullptr;
}

const std::vector<MenuButtonLink> &MenuButtonLinks()
{
    // Built once by an immediately invoked lambda. Each literal pair is menu item first, button
    // second, and the pairs are copied in their written order.
    static const std::vector<MenuButtonLink> links = [] {
        std::vector<MenuButtonLink> v;
        const char *pairs[][2] = {
            {"N5", "btnX2"},   {"N4", "btnX1"},     {"N6", "btnX3"},     {"N7", "btnX4"},
            {"N13", "btnX5"},  {"N9", "btnF1"},     {"N10", "btnF2"},    {"N11", "btnF3"},
            {"N12", "btnF4"},  {"N19", "btnS1"},    {"N20", "btnS2"},    {"N21", "btnS11"},
            {"N23", "btnS10"}, {"mniN13", "btnB1"}, {"mniN14", "btnB2"}, {"mniN15", "btnB3"},
        };
        for (const auto &p : pairs)
            v.push_back({QString::fromLatin1(p[0]), QString::fromLatin1(p[1])});
        return v;
    }();
    return links;
}

const std::vector<FunctionGroup> &FunctionGroups()
{
    // Converts a list of ASCII handler names. It only matters while the static below is first
    // initialised.
    auto names = [](std::initializer_list<const char *> list) {
        std::vector<QString> v;
        for (const char *n : list)
            v.push_back(QString::fromLatin1(n));
        return v;
    };
    // Each group gives its button, caption and panel name, then the handler names shown on the
    // panel, top row first. Within a row the order is the display order, not the function table's
    // order; for example, btnX6 comes before btnX5.
    static const std::vector<FunctionGroup> groups = {
        {QStringLiteral("btnsale"),
         QStringLiteral("销售管理"),
         QStringLiteral("PSALE"),
         {names({"btnX1", "btnX2", "btnX3", "btnX10"}),
          names({"btnX6", "btnX5", "btnX4", "btnX11"})}},
        {QStringLiteral("btnfinance"),
         QStringLiteral("财务管理"),
         QStringLiteral("PFINANCE"),
         {names({"btnF2", "btnF1"}), names({"btnF3", "btnF4"})}},
        {QStringLiteral("btnstock"),
         QStringLiteral("仓库管理"),
         QStringLiteral("PSTOCK"),
         {names({"btnS1", "btnS10"}), names({"btnS2", "btnS11"})}},
        {QStringLiteral("btnsystem"),
         QStringLiteral("系统管理"),
         QStringLiteral("PSYSTEM"),
         {names({"btnB1", "btnB2", "btnB3", "btnB4"}), names({"btnB5", "btnB6", "btnB7", "btnB9"}),
          names({"btnB8", "btnB10"})}},
        {QStringLiteral("btnreport"),
         QStringLiteral("统计报表"),
         QStringLiteral("PREPORT"),
         {names({"btnR01", "btnR02", "btnR03", "btnR04", "btnR09"}),
          names({"btnR05", "btnR06", "btnR07", "btnR08", "btnR21"}),
          names({"btnR41", "btnR42", "btnR43", "btnR44", "btnR20"}),
          names({"btnR33", "btnR30", "btnR31", "btnR32"})}},
    };
    return groups;
}

} // namespace vorda
