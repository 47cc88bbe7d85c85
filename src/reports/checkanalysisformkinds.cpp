/*
 * Builds, once, the table of differences between the four analysis forms and hands out the entry
 * for a kind by reference. makeKinds fills a four-entry vector indexed by the AnalysisKind values.
 * AnalysisFormKindOf keeps that vector in a function-local static, so every form of a kind reads
 * the same entry for the life of the program.
 */
#include "reports/checkanalysisform.h"

// The differences between the four analysis forms.
namespace {

// The list key shared by the workload, error-rate and product-error forms; the check-weighing form
// keys its list on 流水号 instead.
const QString Key = QStringLiteral("序号");

QVector<AnalysisFormKind> makeKinds()
{
    using namespace CheckAnalyses;
    // Sized to four so each entry below is reached by casting its AnalysisKind to an index; the
    // enum's order must match these slots.
    QVector<AnalysisFormKind> kinds(4);

    AnalysisFormKind &workload = kinds[int(AnalysisKind::Workload)];
    workload.className = QStringLiteral("Tfmlhgzl");
    workload.caption = QStringLiteral("拣货工作量分析报表");
    workload.listTable = QStringLiteral("t_lhrybb_t");
    workload.listKey = Key;
    workload.refreshAfterPrint = true;
    // Both workload statistics fill and list the form's own list table. Each entry gives, in
    // order, the button, table, statement set, template file, print title and hidden column.
    workload.statistics = {
        {QStringLiteral("按日统计"), workload.listTable, WorkloadDaily,
         QStringLiteral("拣货人员工作量分析日报表"), QStringLiteral("拣货人员工作量分析日报表"), 7},
        {QStringLiteral("汇总统计"), workload.listTable, WorkloadPeriod,
         QStringLiteral("拣货人员工作量分析汇总报表"), QStringLiteral("拣货人员工作量分析汇总报表"), 7}};

    AnalysisFormKind &weighing = kinds[int(AnalysisKind::CheckWeighing)];
    weighing.className = QStringLiteral("Tfmlhccmxcx");
    weighing.caption = QStringLiteral("称重情况分析");
    weighing.pickerGroup = false;
    weighing.listTable = QStringLiteral("t_weght_list_t");
    weighing.listKey = QStringLiteral("流水号");
    weighing.listTodayAtStart = false;
    // run is null here: as the form's header says, this button acts as 刷新 on the list rather than
    // running a statement set.
    weighing.statistics = {{QStringLiteral("开始查询"), weighing.listTable, nullptr,
                            QStringLiteral("称重情况分析报表"), QStringLiteral("称重情况分析报表"), -1}};
    weighing.wideColumns = {2, 3};
    weighing.countsLabel = true;

    AnalysisFormKind &errors = kinds[int(AnalysisKind::ErrorRates)];
    errors.className = QStringLiteral("Tfmlhccl");
    errors.caption = QStringLiteral("拣货出错率分析报表");
    errors.listTable = QStringLiteral("t_lhccbb_t");
    errors.listKey = Key;
    // The second error statistic lists its own table, t_lhcc_zxd_t, rather than the form's list
    // table.
    errors.statistics = {{QStringLiteral("按人员统计"), errors.listTable, ErrorRatesByPicker,
                          QStringLiteral("拣货人员出错率分析报表"), QStringLiteral("拣货人员出错率分析报表"),
                          6},
                         {QStringLiteral("按箱统计"), QStringLiteral("t_lhcc_zxd_t"), ErrorRatesByBox,
                          QStringLiteral("装箱单出错率分析报表"), QStringLiteral("装箱单出错率分析报表"), 6}};

    AnalysisFormKind &products = kinds[int(AnalysisKind::ProductErrors)];
    products.className = QStringLiteral("Tfmlhcpccl");
    products.caption = QStringLiteral("产品出错机率分析");
    products.pickerGroup = false;
    products.listTable = QStringLiteral("t_lhcpccl_t");
    products.listKey = Key;
    products.listTodayAtStart = false;
    products.statistics = {{QStringLiteral("开始统计"), products.listTable, ProductErrorRates,
                            QStringLiteral("产品出错机率分析报表"), QStringLiteral("产品出错机率分析报表"),
                            -1}};
    products.wideColumns = {2, 3};
    products.refreshAfterPrint = true;
    return kinds;
}

} // namespace

const AnalysisFormKind &AnalysisFormKindOf(AnalysisKind kind)
{
    // Built on the first call, and C++ runs this static's initialisation once even with concurrent
    // callers; at() asserts in debug builds on an out-of-range kind.
    static const QVector<AnalysisFormKind> kinds = makeKinds();
    return kinds.at(int(kind));
}
