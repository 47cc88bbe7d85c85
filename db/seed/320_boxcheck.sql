-- Employees come from the site's own staff records; the database brings a few sample rows so that the
-- pickers-per-delivery-note form has names to offer until the site's own are loaded.
INSERT INTO t_yzxm_t (员工编号, 姓名) VALUES
  ('001', '拣货员一'),
  ('002', '拣货员二'),
  ('003', '拣货员三');
