#pragma once

#include <QString>

// Right codes by what they grant: menu codes (t_meun_t 代码, also the menu items' object names) and
// function codes (t_meun_gn_t 代码). The texts are stored in every operator's rows and stay as they are.

// The template operator: its rows are copied to new operators, and it holds the fixed list at login.
inline const QString TemplateOperator = QStringLiteral("0000");

namespace MenuRight {
inline const QString UserManagement = QStringLiteral("D1"); // 用户及其权限管理
inline const QString AutoPortSetup = QStringLiteral("D7");  // 串口通迅设置（自动）
inline const QString ReportSettings = QStringLiteral("D9"); // 统计报表设置
} // namespace MenuRight

namespace FunctionRight {
inline const QString EnterWeights = QStringLiteral("101");          // 毛重、皮重手工录入
inline const QString StoreNewTare = QStringLiteral("102");          // 存皮（新车号）
inline const QString ChangeStoredTare = QStringLiteral("103");      // 存皮（修改皮重）
inline const QString EnterUnitPrice = QStringLiteral("104");        // 单价录入
inline const QString EditRecordWeights = QStringLiteral("105");     // 称重记录修改（含重量）
inline const QString EditRecordOthers = QStringLiteral("106");      // 称重记录修改（不含重量）
inline const QString DeleteRecord = QStringLiteral("107");          // 称重记录删除
inline const QString DeleteUnfinished = QStringLiteral("108");      // 未完成记录删除
inline const QString TicketFormat = QStringLiteral("109");          // 磅单格式设置
inline const QString FindPlan = QStringLiteral("111");              // 计划查找
inline const QString AddPlan = QStringLiteral("112");               // 计划添加
inline const QString SavePlan = QStringLiteral("113");              // 计划保存
inline const QString DeletePlan = QStringLiteral("114");            // 计划删除
inline const QString ProvinceAbbreviations = QStringLiteral("115"); // 省市简称维护
inline const QString Suppliers = QStringLiteral("117");             // 供货单位维护
inline const QString Carriers = QStringLiteral("119");              // 货运单位维护
inline const QString Agents = QStringLiteral("121");                // 代理单位维护
inline const QString Consignees = QStringLiteral("123");            // 收货单位维护
inline const QString Goods = QStringLiteral("125");                 // 货物名称维护
inline const QString Ships = QStringLiteral("127");                 // 船名维护
inline const QString BusinessTypes = QStringLiteral("129");         // 业务类别维护
inline const QString Locations = QStringLiteral("131");             // 货位维护
inline const QString Dispatchers = QStringLiteral("133");           // 发货员维护
inline const QString DriversAndVehicles = QStringLiteral("135");    // 驾驶员及车辆维护
inline const QString Receivers = QStringLiteral("137");             // 收货员维护
} // namespace FunctionRight
