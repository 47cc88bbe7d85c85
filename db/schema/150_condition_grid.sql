-- The condition grid's stored conditions, one table for all operators and stations: each run of the
-- grid replaces every row. 序号 is numbered by the database and orders the conditions.
--   关系      "并且" or "或者", joining the condition to the next one
--   检索项目  the item, as a caption of a DICT_CZJL column
--   条件      "=", "<>", ">", ">=", "<", "<=", "like" or "包含"
--   取值      the value as typed
--   lb        copied from dict_sz when the query runs: 'n' numeric, empty text
--   检索项目1 the column behind the caption, filled when the query runs
CREATE TABLE t_zhcx_t (
  序号 @IDENTITY@,
  关系 VARCHAR(10),
  检索项目 VARCHAR(100),
  条件 VARCHAR(10),
  取值 VARCHAR(255),
  lb VARCHAR(10),
  检索项目1 VARCHAR(50)
);

-- Scratch copy of the column dictionary rows of the table the grid searches, rebuilt by every run.
CREATE TABLE dict_szcx (
  jdywmc VARCHAR(50),
  jdzwmc VARCHAR(100),
  lb VARCHAR(10)
);
