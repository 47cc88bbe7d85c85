-- Report types. The rows come with the database and the program never writes them; the number decides
-- how a report runs: 1 day, 2 month, 3 quarter, 4 year, 5 to 7 by query conditions.
CREATE TABLE jl_bblx (
  id INTEGER NOT NULL PRIMARY KEY,
  bblxmc VARCHAR(50) @CI@ NOT NULL UNIQUE
);

-- User report definitions. bbsql is the select statement over DICT_CZJL that the definition form composes
-- from chosen columns, jdm the names of the columns it returns in the same order; bbmc also names the
-- grid-report template Report\<bbmc>.rls, and bblj records that path for display only.
CREATE TABLE jl_bbgl (
  bbbh @IDENTITY@,
  bblxbh INTEGER,
  bbmc VARCHAR(100) @CI@,
  bbms VARCHAR(255),
  bbsql VARCHAR(4000),
  bblj VARCHAR(255),
  bbdx VARCHAR(50),
  jdm VARCHAR(1000)
);
CREATE INDEX IX_jl_bbgl_bblxbh ON jl_bbgl (bblxbh, bbbh);

-- Scratch table of the period reports: the columns of DICT_CZJL, the record count 车数, and the marks that
-- keep the runs of different stations apart (cx_soft the station, cx_run one run). A run replaces its own
-- station's earlier rows and reads back only its own run's rows.
CREATE TABLE dict_czjl_cx (
  流水号 INTEGER,
  称重时间2 VARCHAR(19),
  称重时间1 VARCHAR(19),
  称重日期 VARCHAR(10),
  磅单号 VARCHAR(30) @CI@,
  车号 VARCHAR(20) @CI@,
  业务类别 VARCHAR(50) @CI@,
  品名 VARCHAR(100) @CI@,
  规格 VARCHAR(50) @CI@,
  供货单位 VARCHAR(100) @CI@,
  运货单位 VARCHAR(100) @CI@,
  提货单位 VARCHAR(100) @CI@,
  重量单位 VARCHAR(10),
  毛重 DECIMAL(18,6),
  净重 DECIMAL(18,6),
  包装物重量 DECIMAL(18,6),
  另扣量 DECIMAL(18,6),
  结算重量 DECIMAL(18,6),
  件数 DECIMAL(18,6),
  单价 DECIMAL(18,6),
  金额 DECIMAL(18,6),
  司磅员1 VARCHAR(20),
  司磅员2 VARCHAR(20),
  秤号1 VARCHAR(10),
  计划单号 VARCHAR(30) @CI@,
  任务号 VARCHAR(30) @CI@,
  备注 VARCHAR(255),
  原皮重 DECIMAL(18,6),
  发货人 VARCHAR(50),
  执行标准 VARCHAR(50) @CI@,
  单件重量 DECIMAL(18,6),
  货位 VARCHAR(50) @CI@,
  班次 VARCHAR(20),
  钢号 VARCHAR(50) @CI@,
  批号 VARCHAR(100) @CI@,
  货物重量 DECIMAL(18,6),
  皮重 DECIMAL(18,6),
  货物数量 DECIMAL(18,6),
  监督人 VARCHAR(50),
  收货员 VARCHAR(50) @CI@,
  驾驶员 VARCHAR(50) @CI@,
  发货员 VARCHAR(50) @CI@,
  水份 DECIMAL(18,6),
  含油 DECIMAL(18,6),
  杂质 DECIMAL(18,6),
  另增 DECIMAL(18,6),
  备用字段1 VARCHAR(100),
  备用字段2 VARCHAR(100),
  备用字段3 VARCHAR(100),
  备用字段4 VARCHAR(100),
  备用字段5 VARCHAR(100),
  备用字段6 VARCHAR(100),
  备用字段7 VARCHAR(100),
  备用字段8 VARCHAR(100),
  备用字段9 VARCHAR(100),
  备用字段10 VARCHAR(100),
  计划数量 DECIMAL(18,6),
  已完成 DECIMAL(18,6),
  将完成 DECIMAL(18,6),
  剩余 DECIMAL(18,6),
  是否完成 VARCHAR(2),
  秤号2 VARCHAR(10),
  样本重量 DECIMAL(18,6),
  样本数量 DECIMAL(18,6),
  车数 INTEGER,
  cx_soft VARCHAR(20),
  cx_run VARCHAR(40)
);
CREATE INDEX IX_dict_czjl_cx_run ON dict_czjl_cx (cx_run);
CREATE INDEX IX_dict_czjl_cx_soft ON dict_czjl_cx (cx_soft);
