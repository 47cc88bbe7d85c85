-- Column dictionary rows of the shift list, which the weighing screen's list grid shows for 班次.
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_BanCi', 'cID', '编号', 1, '√', '', '', ''),
  ('Dict_BanCi', 'cBanCi', '班次', 2, '√', '', '', '');
