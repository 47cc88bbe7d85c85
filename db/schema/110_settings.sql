-- Counters. "1" and "2": the daily ticket sequence (a value beginning with the date "yyyymmdd");
-- "3": the plan-number sequence; "5": a cyclic counter whose cycle bounds beg and en the settings form keeps.
-- The rows come with the database and are only updated.
CREATE TABLE ZY_SYSINFO (
  VIEWKEY VARCHAR(10) NOT NULL PRIMARY KEY,
  beg VARCHAR(20),
  en VARCHAR(20),
  KEYVALUES VARCHAR(30)
);

-- Shifts, listed by cID.
CREATE TABLE Dict_BanCi (
  cID VARCHAR(10) @CI@ NOT NULL PRIMARY KEY,
  cBanCi VARCHAR(50) @CI@
);

-- Record marks.
CREATE TABLE Dict_Flag (
  cID VARCHAR(10) @CI@ NOT NULL PRIMARY KEY,
  cflag VARCHAR(50) @CI@,
  Memo VARCHAR(255)
);
