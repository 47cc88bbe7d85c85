#pragma once

#include <QString>

// The codes of the settings table (InforCode.Code) by what they hold. The texts are stored in every
// station's database and stay exactly as they are.
namespace SettingCode {

inline const QString CompanyName = QStringLiteral("0302");       // 用户名称
inline const QString TicketTemplate = QStringLiteral("0401");    // 磅单类型及名称
inline const QString WeighPointNo = QStringLiteral("0402");      // 本机计量点号
inline const QString WeightUnit = QStringLiteral("0403");        // 结算重量单位: "1" kg, "2" t
inline const QString WeightDecimals = QStringLiteral("0404");    // 小数位数
inline const QString ScaleNo = QStringLiteral("0405");           // 本机秤号
inline const QString PassCount = QStringLiteral("0406");         // 完整称重操作的称重次数
inline const QString MaxPrintCount = QStringLiteral("0407");     // 最大打印次数
inline const QString TareEveryVehicle = QStringLiteral("0408");  // 每车称重都去皮
inline const QString KeepScreenEntries = QStringLiteral("0409"); // 界面信息驻留
inline const QString AmountBasis = QStringLiteral("0410");       // 结算方式
inline const QString UnitPriceDecimals = QStringLiteral("0411"); // 单价小数位数
inline const QString RoundAmounts = QStringLiteral("0412");      // 是否四舍五入
inline const QString AmountRounding = QStringLiteral("0413");    // 四舍五入: yuan, jiao, fen
inline const QString InnerNumberMode = QStringLiteral("0414");   // 系统磅单内号处理方式
inline const QString TicketNumberMode = QStringLiteral("0415");  // 磅单号产生方式
inline const QString TicketBaseNumber = QStringLiteral("0416");  // 基号
inline const QString SerialPort1 = QStringLiteral("0417");       // 串口1; its row also counts plan numbers
inline const QString SerialPort2 = QStringLiteral("0418");       // 串口2
inline const QString PieceWeightUnit = QStringLiteral("0810");   // 单件重量单位
inline const QString SpecialTolerances = QStringLiteral("5001"); // box check: special products' tolerances
inline const QString PickingBox = QStringLiteral("5002");        // 捡货箱设置
inline const QString BoxLabelPrefix = QStringLiteral("5003");    // 标准箱标签公司前缀
inline const QString TurnoverBoxes = QStringLiteral("5004");     // box check: turnover boxes
inline const QString CheckMode = QStringLiteral("5005");         // 验货模式
inline const QString ProductsPerExtra = QStringLiteral("5007");  // 每超过几种产品
inline const QString ExtraGrams = QStringLiteral("5008");        // 增加克数
inline const QString FixedExtraWeight = QStringLiteral("5009");  // 某箱可增加固定重量
inline const QString BoxWeighingMethod = QStringLiteral("5010"); // 称重方式
inline const QString DeductionChoice = QStringLiteral("5100");   // 扣杂选择
inline const QString StartWeight = QStringLiteral("5101");       // 起磅点
inline const QString AutoStableSeconds = QStringLiteral("5102"); // 自动稳定时间
inline const QString PresetDeduction = QStringLiteral("5103");   // 预置扣重
inline const QString PresetDeductionRate = QStringLiteral("5104"); // 预置扣率
inline const QString WeighingMode = QStringLiteral("5105");        // 称重模式设置
inline const QString TypeAheadCodes = QStringLiteral("5106");      // 输入快捷码有效
inline const QString DropDownSearch = QStringLiteral("5107");      // 下拉列表检索
inline const QString StoredTareHint = QStringLiteral("5108");      // 历史皮重提示
inline const QString PrintTicket = QStringLiteral("5110");         // 是否打印
inline const QString BackgroundPicture = QStringLiteral("5111");
inline const QString PricePerTon = QStringLiteral("6001");   // 每吨单价（元）
inline const QString MinimumCharge = QStringLiteral("6002"); // 收费最小金额（元）

} // namespace SettingCode

// The type codes of the operation log (OperateLog.TypeNo) by the action a row records, stored as they
// are. Some share their text with a settings code above and mean something else.
namespace OperateLogType {

inline const QString Login = QStringLiteral("0401");                // remark "登陆IP：" and the address
inline const QString StationSettingsSaved = QStringLiteral("0408"); // remark: the station and its port
inline const QString RowAdded = QStringLiteral("0409");
inline const QString RowChanged = QStringLiteral("0410");
inline const QString OperatorDeleted = QStringLiteral("0411");
inline const QString RightGranted = QStringLiteral("0412"); // no action writes these two; they stay taken
inline const QString RightRevoked = QStringLiteral("0413");
inline const QString OwnPasswordChanged = QStringLiteral("0414");

} // namespace OperateLogType
