-- The weighing screen's layout as every station with two indicators applies it: one row per control and
-- property. Control and property names are compared exactly as written.
--   控件名称  the control's name on the weighing screen (the section names of kjsz.ini)
--   属性      可视, 标题, 左边距, 上边距, 高度, 宽度, 字体名称, 字体大小, 字体及颜色, 字体类型, 填允颜色,
--             可用, 只读 or 透明 (the keys of kjsz.ini)
--   取值      the value text, as kjsz.ini holds it
--   流水号    numbered by the database; orders a control's rows in the layout designer
--   mc, lb    the control's display name and category, shown by the designer's list of hidden controls
--   rjmc      a software name, read by nothing
CREATE TABLE dict_sx (
  流水号 @IDENTITY@,
  控件名称 VARCHAR(50) NOT NULL,
  属性 VARCHAR(20) NOT NULL,
  取值 VARCHAR(255),
  mc VARCHAR(50),
  lb VARCHAR(20),
  rjmc VARCHAR(50)
);
CREATE INDEX IX_dict_sx_控件名称 ON dict_sx (控件名称, 属性);
