-- Operation log: one row per audited action; the program only inserts.
CREATE TABLE OperateLog (
  ID @IDENTITY@,
  OpNo VARCHAR(20) @CI@,
  TypeNo VARCHAR(4),
  DealTime VARCHAR(10),
  Remark VARCHAR(255),
  SoftNo INTEGER NOT NULL,
  AccountNo VARCHAR(50)
);

-- Program-wide settings, one row per four-digit code; the value is text.
CREATE TABLE InforCode (
  Code VARCHAR(4) NOT NULL PRIMARY KEY,
  Caption VARCHAR(100),
  Infor VARCHAR(255)
);
