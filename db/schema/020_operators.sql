-- Operators: a four-digit number, a name and the enciphered password (never the plain one).
CREATE TABLE Operator (
  OpNo VARCHAR(4) @CI@ NOT NULL PRIMARY KEY,
  OpName VARCHAR(50) @CI@,
  OpPwd VARCHAR(255),
  CreateTime DATETIME
);

-- Menu rights: one row per operator and main-menu code; 允许 is "√" or "×".
CREATE TABLE t_meun_t (
  ID @IDENTITY@,
  允许 VARCHAR(2),
  菜单名称 VARCHAR(50),
  代码 VARCHAR(10) @CI@ NOT NULL,
  操作员代码 VARCHAR(4) @CI@ NOT NULL,
  现用名称 VARCHAR(50),
  序号 INTEGER
);
CREATE INDEX ix_t_meun_t_op ON t_meun_t (操作员代码, 代码);

-- Function rights: one row per operator and three-digit function code; a missing row counts as "×".
CREATE TABLE t_meun_gn_t (
  ID @IDENTITY@,
  允许 VARCHAR(2),
  功能名称 VARCHAR(50),
  代码 VARCHAR(10) @CI@ NOT NULL,
  操作员代码 VARCHAR(4) @CI@ NOT NULL,
  现用名称 VARCHAR(50),
  序号 INTEGER
);
CREATE INDEX ix_t_meun_gn_t_op ON t_meun_gn_t (操作员代码, 代码);
