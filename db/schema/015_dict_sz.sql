-- Column dictionary: one row per column of every table a list shows. The rows come with the database;
-- the program only changes captions (jdzwmc), display order (xh), the shown flag (bz) and the next field (tzm).
--   bm      the table's name as the program spells it ("DICT_CZJL", "Dict_DWName"), compared without case
--   jdywmc  the column's name in that table
--   jdzwmc  the caption lists show for the column; used as the column's alias in list statements
--   xh      display order
--   bz      '√' shown, '×' hidden
--   lb      'n' for a numeric column, anything else for text
--   tzm     weighing records only: the column whose field takes the focus after this one
--   zwm     a caption of the whole table, filled on the one row per table that names it in table lists
CREATE TABLE dict_sz (
  bm VARCHAR(50) @CI@ NOT NULL,
  jdywmc VARCHAR(50) @CI@ NOT NULL,
  jdzwmc VARCHAR(100),
  xh INTEGER,
  bz VARCHAR(2),
  lb VARCHAR(10),
  tzm VARCHAR(50),
  zwm VARCHAR(100),
  PRIMARY KEY (bm, jdywmc)
);
