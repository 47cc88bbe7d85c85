-- Box check: the tables the checking station reads (shipping lines, products, special products and their
-- tolerances, box weights, pickers, blacklists, turnover boxes) and the scans made here. The station writes
-- 合格标志 and 标志 of the shipping lines. Dates are "yyyy-mm-dd" text, compared as text. Weights are FLOAT
-- because the shipping import stores sums and quotients of up to 15 significant digits. Text columns are
-- wider than the forms' input limits: the imports store what the files hold.
-- History tables repeat their table's columns in the same order, without keys and without numbering,
-- because rows are appended to them with "insert into ... select * from ...", again and again.

-- Shipping lines: one row per product of one box; a line is found by 发货单号 and 产品编号 together.
-- There is no unique key: an import stores whatever its file lists.
CREATE TABLE t_pd_packing_check_t (
  发货单号 VARCHAR(50) @CI@,
  产品编号 VARCHAR(50) @CI@,
  产品数量 INTEGER,
  库位 VARCHAR(50) @CI@,
  合计重量 FLOAT,
  箱子型号 VARCHAR(50) @CI@,
  单件重量 FLOAT,
  订单号 VARCHAR(50) @CI@,
  箱号 VARCHAR(50) @CI@,
  帐号 VARCHAR(100) @CI@,
  导入时间 VARCHAR(10),
  特殊产品重量上限 VARCHAR(30),
  特殊产品重量下限 VARCHAR(30),
  整箱重量 FLOAT,
  合格标志 VARCHAR(10),
  标志 VARCHAR(10)
);
CREATE INDEX ix_pd_packing_check_fhdh ON t_pd_packing_check_t (发货单号, 产品编号);
CREATE INDEX ix_pd_packing_check_drsj ON t_pd_packing_check_t (导入时间);

CREATE TABLE t_pd_packing_check_t_HIS (
  发货单号 VARCHAR(50) @CI@,
  产品编号 VARCHAR(50) @CI@,
  产品数量 INTEGER,
  库位 VARCHAR(50) @CI@,
  合计重量 FLOAT,
  箱子型号 VARCHAR(50) @CI@,
  单件重量 FLOAT,
  订单号 VARCHAR(50) @CI@,
  箱号 VARCHAR(50) @CI@,
  帐号 VARCHAR(100) @CI@,
  导入时间 VARCHAR(10),
  特殊产品重量上限 VARCHAR(30),
  特殊产品重量下限 VARCHAR(30),
  整箱重量 FLOAT,
  合格标志 VARCHAR(10),
  标志 VARCHAR(10)
);

-- Products.
CREATE TABLE t_base_pd_t (
  产品编号 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  产品名称 VARCHAR(255) @CI@,
  条形码 VARCHAR(100) @CI@,
  属性 VARCHAR(50) @CI@
);

CREATE TABLE t_base_pd_t_his (
  产品编号 VARCHAR(50) @CI@,
  产品名称 VARCHAR(255) @CI@,
  条形码 VARCHAR(100) @CI@,
  属性 VARCHAR(50) @CI@
);

-- Special products and the period in which they are special.
CREATE TABLE t_product_list_t (
  序号 @IDENTITY@,
  产品编号 VARCHAR(50) @CI@,
  开始时间 VARCHAR(30),
  结束时间 VARCHAR(30)
);

CREATE VIEW t_view_tscp_t AS
SELECT p.序号 AS 序号, p.产品编号 AS 特殊产品编号, b.产品名称 AS 特殊产品名称, p.开始时间 AS 起始时间,
       p.结束时间 AS 结束时间
FROM t_product_list_t p LEFT JOIN t_base_pd_t b ON b.产品编号 = p.产品编号;

-- Allowed error per special product: 'W' an absolute weight, anything else a percentage of the line.
CREATE TABLE t_dict_tscpwc_t (
  特殊产品编号 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  准许误差 FLOAT,
  误差类型 VARCHAR(2)
);

CREATE VIEW t_view_tscpwc_t AS
SELECT w.特殊产品编号 AS 特殊产品编号, b.产品名称 AS 特殊产品名称, w.准许误差 AS 准许误差, w.误差类型 AS 误差类型
FROM t_dict_tscpwc_t w LEFT JOIN t_base_pd_t b ON b.产品编号 = w.特殊产品编号;

-- Standard shipping boxes: the empty box's weight and a further weight for a whole box of the type.
CREATE TABLE t_standard_set_t (
  空箱型号 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  重量 FLOAT,
  整箱重量增加 FLOAT
);

-- Extra weights per box number ('是': this box gets it; '非': these boxes do not get the general extra
-- weight, which the first '非' row carries). 序号 makes "the first row" definite; nothing else uses it.
CREATE TABLE t_other_product_set_t (
  序号 @IDENTITY@,
  是非 VARCHAR(2),
  箱号 VARCHAR(50) @CI@,
  附加重量 FLOAT
);

-- Pickers of each storage place over a period.
CREATE TABLE t_agein_emp_t (
  序号 @IDENTITY@,
  库位 VARCHAR(50) @CI@,
  摆货人编号 VARCHAR(50) @CI@,
  摆货人姓名 VARCHAR(50) @CI@,
  起始时间 VARCHAR(30),
  结束时间 VARCHAR(30)
);
CREATE INDEX ix_agein_emp_kw ON t_agein_emp_t (库位);

-- Blacklisted accounts.
CREATE TABLE t_black_list_product_t (
  序号 @IDENTITY@,
  帐号 VARCHAR(100) @CI@,
  起始时间 VARCHAR(30),
  结束时间 VARCHAR(30)
);

-- Special products of blacklisted accounts.
CREATE TABLE t_agein_list_product_t (
  序号 @IDENTITY@,
  帐号 VARCHAR(100) @CI@,
  产品编号 VARCHAR(50) @CI@,
  起始时间 VARCHAR(30),
  结束时间 VARCHAR(30)
);

CREATE VIEW t_view_hmdtscp_t AS
SELECT a.序号 AS 序号, a.帐号 AS 帐号, a.产品编号 AS 产品编号, b.产品名称 AS 产品名称, a.起始时间 AS 起始时间,
       a.结束时间 AS 结束时间
FROM t_agein_list_product_t a LEFT JOIN t_base_pd_t b ON b.产品编号 = a.产品编号;

-- Turnover boxes and their own weights.
CREATE TABLE t_boxreturn_t (
  周转箱编号 VARCHAR(50) @CI@ NOT NULL PRIMARY KEY,
  重量 FLOAT
);

-- Turnover-box scans: a turnover box and the standard box put into it; '0' while the pairing is open.
CREATE TABLE t_boxsweep_t (
  序号 @IDENTITY@,
  周转箱箱号 VARCHAR(50) @CI@,
  标准箱箱号 VARCHAR(60) @CI@,
  扫描人员 VARCHAR(20),
  扫描时间 VARCHAR(10),
  标志 VARCHAR(10) DEFAULT '0'
);
CREATE INDEX ix_boxsweep_zzxh ON t_boxsweep_t (周转箱箱号);

CREATE TABLE t_boxsweep_t_his (
  序号 INTEGER,
  周转箱箱号 VARCHAR(50) @CI@,
  标准箱箱号 VARCHAR(60) @CI@,
  扫描人员 VARCHAR(20),
  扫描时间 VARCHAR(10),
  标志 VARCHAR(10)
);

-- Re-check scans.
CREATE TABLE t_boxcheck_t (
  序号 @IDENTITY@,
  箱号 VARCHAR(60) @CI@,
  产品编码 VARCHAR(60) @CI@,
  数量 INTEGER,
  扫描人员 VARCHAR(20),
  时间 VARCHAR(10)
);

-- Pickers of each delivery note.
CREATE TABLE t_jhry_chd_t (
  序号 @IDENTITY@,
  发货单号 VARCHAR(50) @CI@,
  捡货人员 VARCHAR(50) @CI@
);

-- Employees; kept outside this system, which only reads them.
CREATE TABLE t_yzxm_t (
  员工编号 VARCHAR(20) @CI@ NOT NULL PRIMARY KEY,
  姓名 VARCHAR(50) @CI@
);

-- A box table that the program only moves into its history; its columns are named by nothing here.
CREATE TABLE t_box_fbzx_t (
  序号 @IDENTITY@,
  发货单号 VARCHAR(50) @CI@,
  周转箱箱号 VARCHAR(50) @CI@,
  时间 VARCHAR(10),
  标志 VARCHAR(10)
);

CREATE TABLE t_box_fbzx_t_his (
  序号 INTEGER,
  发货单号 VARCHAR(50) @CI@,
  周转箱箱号 VARCHAR(50) @CI@,
  时间 VARCHAR(10),
  标志 VARCHAR(10)
);
