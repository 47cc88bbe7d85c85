-- Check results written by the checking station (this program only reads them), the picker view and the
-- result tables of the four box-check analyses. Dates are "yyyy-mm-dd" text, compared as text.

-- One row per box weighed at the checking station. 发货单号 is the weighed box: a shipping box's own
-- number, or a turnover box carrying it.
CREATE TABLE t_weght_list_t (
  流水号 @IDENTITY@,
  发货单号 VARCHAR(60) @CI@,
  验货日期 VARCHAR(10),
  验货区间 VARCHAR(50),
  判断结果 VARCHAR(10),
  实际重量 FLOAT,
  理论重量 FLOAT,
  低于应该重量最低值 FLOAT,
  高于应该重量最高值 FLOAT
);
CREATE INDEX ix_weght_list_fhdh ON t_weght_list_t (发货单号);
CREATE INDEX ix_weght_list_yhrq ON t_weght_list_t (验货日期);

-- One row per product found wrong in a weighed box.
CREATE TABLE t_weght_check_t (
  序号 @IDENTITY@,
  发货单号 VARCHAR(60) @CI@,
  验货日期 VARCHAR(10),
  产品编码 VARCHAR(50) @CI@,
  出错数量 INTEGER
);
CREATE INDEX ix_weght_check_fhdh ON t_weght_check_t (发货单号);
CREATE INDEX ix_weght_check_yhrq ON t_weght_check_t (验货日期, 产品编码);

-- The analyses join the shipping lines by storage place and the scans by the standard box.
CREATE INDEX ix_pd_packing_check_kw ON t_pd_packing_check_t (库位);
CREATE INDEX ix_boxsweep_bzxh ON t_boxsweep_t (标准箱箱号);

-- The pickers at work on each check date: every picker with an assignment that covers the date. Dates
-- and names are compared and listed without the blanks that files and the checking station leave around
-- them (the analyses count the same pickers from the tables themselves).
CREATE VIEW t_view_bhry_t AS
SELECT DISTINCT LTRIM(RTRIM(a.摆货人编号)) AS 摆货人编号, LTRIM(RTRIM(a.摆货人姓名)) AS 摆货人姓名,
  d.验货日期 AS 验货日期
FROM t_agein_emp_t a JOIN (SELECT DISTINCT LTRIM(RTRIM(验货日期)) AS 验货日期 FROM t_weght_list_t) d
  ON LTRIM(RTRIM(a.起始时间)) <= d.验货日期 AND LTRIM(RTRIM(a.结束时间)) >= d.验货日期;

-- Result tables. Each run of an analysis replaces the rows of its station (cx_soft) with rows of its own
-- run (cx_run), in one transaction, so stations running the same analysis never touch each other's rows.
CREATE TABLE t_lhrybb_t (
  序号 @IDENTITY@,
  验货日期 VARCHAR(20),
  拣货员工工号 VARCHAR(50),
  姓名 VARCHAR(50),
  负责库位数量 INTEGER,
  实出货库位数量 INTEGER,
  应拣货物数量 INTEGER,
  实际拣货数量 INTEGER,
  cx_soft VARCHAR(20),
  cx_run VARCHAR(40)
);
CREATE INDEX ix_lhrybb_run ON t_lhrybb_t (cx_run);
CREATE INDEX ix_lhrybb_soft ON t_lhrybb_t (cx_soft);

CREATE TABLE t_lhccbb_t (
  序号 @IDENTITY@,
  验货日期 VARCHAR(20),
  拣货员工工号 VARCHAR(50),
  姓名 VARCHAR(50),
  数量出错率 VARCHAR(20),
  出错货物数量 INTEGER,
  实际拣货数量 INTEGER,
  cx_soft VARCHAR(20),
  cx_run VARCHAR(40)
);
CREATE INDEX ix_lhccbb_run ON t_lhccbb_t (cx_run);
CREATE INDEX ix_lhccbb_soft ON t_lhccbb_t (cx_soft);

CREATE TABLE t_lhcc_zxd_t (
  序号 @IDENTITY@,
  验货日期 VARCHAR(20),
  总出货单数 INTEGER,
  总出货箱数 INTEGER,
  实际验货箱数 INTEGER,
  出错箱数 INTEGER,
  出错率 VARCHAR(20),
  cx_soft VARCHAR(20),
  cx_run VARCHAR(40)
);
CREATE INDEX ix_lhcc_zxd_run ON t_lhcc_zxd_t (cx_run);
CREATE INDEX ix_lhcc_zxd_soft ON t_lhcc_zxd_t (cx_soft);

CREATE TABLE t_lhcpccl_t (
  序号 @IDENTITY@,
  产品编码 VARCHAR(50),
  产品名称 VARCHAR(255),
  所在库位 VARCHAR(1000),
  负责人姓名 VARCHAR(1000),
  总出货数量 INTEGER,
  出错数量 INTEGER,
  出错率 VARCHAR(20),
  cx_soft VARCHAR(20),
  cx_run VARCHAR(40)
);
CREATE INDEX ix_lhcpccl_run ON t_lhcpccl_t (cx_run);
CREATE INDEX ix_lhcpccl_soft ON t_lhcpccl_t (cx_soft);
