-- Master data: the dictionaries behind the weighing screen's pickers, the 规格 lists of the goods names,
-- the box-check reason lists and the plan orders. Keys are codes typed by the operator except where the
-- database numbers the rows. Code, name and mnemonic columns compare without regard to case, as people
-- search them; table names do too, since the program spells dict_gg and dict_jhgl in two cases.

-- Province and city names with the abbreviation that begins a plate number.
CREATE TABLE Dict_SSJC (
  省市名称 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  省市简称 VARCHAR(10) @CI@
);

-- Suppliers.
CREATE TABLE Dict_DWName (
  编码 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  供货单位 VARCHAR(100) @CI@,
  助记符 VARCHAR(50) @CI@,
  地址 VARCHAR(200),
  联系人 VARCHAR(50),
  电话 VARCHAR(50),
  Email VARCHAR(100),
  开户行 VARCHAR(100),
  帐号 VARCHAR(50),
  税号 VARCHAR(50),
  备注 VARCHAR(255)
);

-- Carriers.
CREATE TABLE Dict_WHName (
  编码 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  运货单位 VARCHAR(100) @CI@,
  助记符 VARCHAR(50) @CI@,
  地址 VARCHAR(200),
  联系人 VARCHAR(50),
  电话 VARCHAR(50),
  Email VARCHAR(100),
  开户行 VARCHAR(100),
  帐号 VARCHAR(50),
  税号 VARCHAR(50),
  备注 VARCHAR(255)
);

-- Agents.
CREATE TABLE Dict_DLSName (
  单位编码 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  单位名称 VARCHAR(100) @CI@,
  助记符 VARCHAR(50) @CI@,
  地址 VARCHAR(200),
  联系人 VARCHAR(50),
  电话 VARCHAR(50),
  Email VARCHAR(100),
  开户行 VARCHAR(100),
  帐号 VARCHAR(50),
  税号 VARCHAR(50),
  备注 VARCHAR(255)
);

-- Consignees (receiving units).
CREATE TABLE Dict_THName (
  单位编码 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  提货单位 VARCHAR(100) @CI@,
  助记符 VARCHAR(50) @CI@,
  地址 VARCHAR(200),
  联系人 VARCHAR(50),
  电话 VARCHAR(50),
  Email VARCHAR(100),
  开户行 VARCHAR(100),
  帐号 VARCHAR(50),
  税号 VARCHAR(50),
  备注 VARCHAR(255)
);

-- Ship entries; the second field is captioned by the column dictionary.
CREATE TABLE Dict_CMName (
  编码 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  原皮重 VARCHAR(100) @CI@,
  助记符 VARCHAR(50) @CI@,
  地址 VARCHAR(200),
  联系人 VARCHAR(50),
  电话 VARCHAR(50),
  Email VARCHAR(100),
  开户行 VARCHAR(100),
  帐号 VARCHAR(50),
  税号 VARCHAR(50),
  备注 VARCHAR(255)
);

-- Business types.
CREATE TABLE DICT_YWLX (
  编码 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  业务类别 VARCHAR(100) @CI@,
  助记符 VARCHAR(50) @CI@
);

-- Goods names; a name may carry a unit weight after a "/". 单件重量 is the weight of one piece.
CREATE TABLE Dict_HWName (
  编码 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  品名 VARCHAR(100) @CI@,
  助记符 VARCHAR(50) @CI@,
  备注 VARCHAR(255),
  单件重量 DECIMAL(18,6)
);

-- The 规格 (sizes and grades) of a goods name, tied to it by the 品名 text only.
CREATE TABLE dict_gg (
  序号 @IDENTITY@,
  品名 VARCHAR(100) @CI@,
  规格 VARCHAR(100) @CI@
);

-- Storage places, with an amount kept per row.
CREATE TABLE Dict_CWName (
  编码 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  货位 VARCHAR(100) @CI@,
  助记符 VARCHAR(50) @CI@,
  备注 VARCHAR(255),
  金额 DECIMAL(18,6)
);

-- Consignors, one per plate number.
CREATE TABLE Dict_FHRY (
  车号 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  发货人 VARCHAR(100) @CI@,
  助记符 VARCHAR(50) @CI@,
  电话 VARCHAR(50),
  备注 VARCHAR(255)
);

-- Drivers, one per plate number; 执行标准 holds the driver's name.
CREATE TABLE Dict_Car (
  车号 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  执行标准 VARCHAR(100) @CI@,
  助记符 VARCHAR(50) @CI@,
  身份证 VARCHAR(30),
  电话 VARCHAR(50),
  备注 VARCHAR(255)
);

-- Receivers; 执行标准 holds the receiver's name.
CREATE TABLE Dict_shry (
  编码 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  执行标准 VARCHAR(100) @CI@,
  助记符 VARCHAR(50) @CI@,
  电话 VARCHAR(50),
  备注 VARCHAR(255)
);

-- Pass reasons of the box check.
CREATE TABLE t_hgyy_t (
  编码 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  合格原因 VARCHAR(200) @CI@
);

-- Fail reasons of the box check.
CREATE TABLE t_bhgyy_t (
  编码 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  不合格原因 VARCHAR(200) @CI@
);

-- Plan orders. They copy the names of the dictionary rows they refer to; nothing links them to keys.
-- A plan is found by its task number, and every row carrying it receives each weighing's net weight.
CREATE TABLE dict_jhgl (
  流水号 @IDENTITY@,
  计划单号 VARCHAR(30) @CI@,
  任务号 VARCHAR(40) @CI@,
  是否完成 VARCHAR(2),
  业务类别 VARCHAR(100) @CI@,
  计划数量 DECIMAL(18,6),
  完成数量 DECIMAL(18,6),
  货物名称 VARCHAR(100) @CI@,
  货主名称 VARCHAR(100) @CI@,
  规格 VARCHAR(100) @CI@,
  计划价格 DECIMAL(18,6),
  供货单位 VARCHAR(100) @CI@,
  收货单位 VARCHAR(100) @CI@,
  备注 VARCHAR(255)
);

CREATE INDEX IX_dict_gg_品名 ON dict_gg (品名);
CREATE INDEX IX_dict_jhgl_任务号 ON dict_jhgl (任务号);
