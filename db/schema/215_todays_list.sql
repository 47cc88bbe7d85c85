-- What the weighing screens of the stations read every two seconds to keep today's list. A database
-- made before this file gets it when the program connects.
--
-- How often the rows of a table were written: a list asks this one row instead of reading its rows
-- again to see whether anything changed. The triggers count every insert, update and delete in the
-- transaction that makes it, whichever program (or an older version of this one) writes the table.
CREATE TABLE record_changes (
  table_name VARCHAR(64) NOT NULL PRIMARY KEY,
  changes BIGINT NOT NULL
);
INSERT INTO record_changes (table_name, changes) VALUES ('DICT_CZJL_first', 0);
@COUNT_CHANGES(DICT_CZJL_first)@;

-- Today's list sorted by 时间 or 车号 (and 流水号, which every index holds) reads its windows and the
-- place of a row from these, however many records the day has.
CREATE INDEX IX_DICT_CZJL_first_称重日期_称重时间1 ON DICT_CZJL_first (称重日期, 称重时间1);
CREATE INDEX IX_DICT_CZJL_first_称重日期_车号 ON DICT_CZJL_first (称重日期, 车号);
