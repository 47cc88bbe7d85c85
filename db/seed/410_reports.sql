-- The report types offered in the report manager's tree, in the order of their numbers.
INSERT INTO jl_bblx (id, bblxmc) VALUES
  (1, '日报表'),
  (2, '月报表'),
  (3, '季度报表'),
  (4, '年度报表'),
  (5, '条件查询报表'),
  (6, '条件汇总报表'),
  (7, '综合条件报表');
