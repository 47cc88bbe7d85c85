-- Column dictionary rows of the box-check lists. Every column keeps its own name as its caption: the
-- forms read a clicked row's key (for the shipping lines 发货单号 and 产品编号) from the list column of
-- that name, and the lists show the names the checking station's people know.
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_view_tscpwc_t', '特殊产品编号', '特殊产品编号', 1, '√', '', '', '特殊产品准许单位误差设置'),
  ('t_view_tscpwc_t', '特殊产品名称', '特殊产品名称', 2, '√', '', '', ''),
  ('t_view_tscpwc_t', '准许误差', '准许误差', 3, '√', 'n', '', ''),
  ('t_view_tscpwc_t', '误差类型', '误差类型', 4, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_standard_set_t', '空箱型号', '空箱型号', 1, '√', '', '', '出货标准箱重量设置'),
  ('t_standard_set_t', '重量', '重量', 2, '√', 'n', '', ''),
  ('t_standard_set_t', '整箱重量增加', '整箱重量增加', 3, '√', 'n', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_agein_emp_t', '序号', '序号', 1, '√', 'n', '', '库位与拣货人员设置'),
  ('t_agein_emp_t', '库位', '库位', 2, '√', '', '', ''),
  ('t_agein_emp_t', '摆货人编号', '摆货人编号', 3, '√', '', '', ''),
  ('t_agein_emp_t', '摆货人姓名', '摆货人姓名', 4, '√', '', '', ''),
  ('t_agein_emp_t', '起始时间', '起始时间', 5, '√', '', '', ''),
  ('t_agein_emp_t', '结束时间', '结束时间', 6, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_black_list_product_t', '序号', '序号', 1, '√', 'n', '', '黑名单设置'),
  ('t_black_list_product_t', '帐号', '帐号', 2, '√', '', '', ''),
  ('t_black_list_product_t', '起始时间', '起始时间', 3, '√', '', '', ''),
  ('t_black_list_product_t', '结束时间', '结束时间', 4, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_view_hmdtscp_t', '序号', '序号', 1, '√', 'n', '', '黑名单的特殊产品设置'),
  ('t_view_hmdtscp_t', '帐号', '帐号', 2, '√', '', '', ''),
  ('t_view_hmdtscp_t', '产品编号', '产品编号', 3, '√', '', '', ''),
  ('t_view_hmdtscp_t', '产品名称', '产品名称', 4, '√', '', '', ''),
  ('t_view_hmdtscp_t', '起始时间', '起始时间', 5, '√', '', '', ''),
  ('t_view_hmdtscp_t', '结束时间', '结束时间', 6, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_view_tscp_t', '序号', '序号', 1, '√', 'n', '', '特殊产品设置'),
  ('t_view_tscp_t', '特殊产品编号', '特殊产品编号', 2, '√', '', '', ''),
  ('t_view_tscp_t', '特殊产品名称', '特殊产品名称', 3, '√', '', '', ''),
  ('t_view_tscp_t', '起始时间', '起始时间', 4, '√', '', '', ''),
  ('t_view_tscp_t', '结束时间', '结束时间', 5, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_jhry_chd_t', '序号', '序号', 1, '√', 'n', '', '捡货人员与发货单的关系设置'),
  ('t_jhry_chd_t', '发货单号', '发货单号', 2, '√', '', '', ''),
  ('t_jhry_chd_t', '捡货人员', '捡货人员', 3, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_boxsweep_t', '序号', '序号', 1, '√', 'n', '', '周转箱扫描'),
  ('t_boxsweep_t', '周转箱箱号', '周转箱箱号', 2, '√', '', '', ''),
  ('t_boxsweep_t', '标准箱箱号', '标准箱箱号', 3, '√', '', '', ''),
  ('t_boxsweep_t', '扫描人员', '扫描人员', 4, '√', '', '', ''),
  ('t_boxsweep_t', '扫描时间', '扫描时间', 5, '√', '', '', ''),
  ('t_boxsweep_t', '标志', '标志', 6, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_boxcheck_t', '序号', '序号', 1, '√', 'n', '', '复检扫描'),
  ('t_boxcheck_t', '箱号', '箱号', 2, '√', '', '', ''),
  ('t_boxcheck_t', '产品编码', '产品编码', 3, '√', '', '', ''),
  ('t_boxcheck_t', '数量', '数量', 4, '√', 'n', '', ''),
  ('t_boxcheck_t', '扫描人员', '扫描人员', 5, '√', '', '', ''),
  ('t_boxcheck_t', '时间', '时间', 6, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_boxreturn_t', '周转箱编号', '周转箱编号', 1, '√', '', '', '周转箱重量'),
  ('t_boxreturn_t', '重量', '重量', 2, '√', 'n', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_pd_packing_check_t', '发货单号', '发货单号', 1, '√', '', '', '出货信息文件查询修改'),
  ('t_pd_packing_check_t', '产品编号', '产品编号', 2, '√', '', '', ''),
  ('t_pd_packing_check_t', '产品数量', '产品数量', 3, '√', 'n', '', ''),
  ('t_pd_packing_check_t', '库位', '库位', 4, '√', '', '', ''),
  ('t_pd_packing_check_t', '合计重量', '合计重量', 5, '√', 'n', '', ''),
  ('t_pd_packing_check_t', '箱子型号', '箱子型号', 6, '√', '', '', ''),
  ('t_pd_packing_check_t', '单件重量', '单件重量', 7, '√', 'n', '', ''),
  ('t_pd_packing_check_t', '订单号', '订单号', 8, '√', '', '', ''),
  ('t_pd_packing_check_t', '箱号', '箱号', 9, '√', '', '', ''),
  ('t_pd_packing_check_t', '帐号', '帐号', 10, '√', '', '', ''),
  ('t_pd_packing_check_t', '导入时间', '导入时间', 11, '√', '', '', ''),
  ('t_pd_packing_check_t', '特殊产品重量上限', '特殊产品重量上限', 12, '√', '', '', ''),
  ('t_pd_packing_check_t', '特殊产品重量下限', '特殊产品重量下限', 13, '√', '', '', ''),
  ('t_pd_packing_check_t', '整箱重量', '整箱重量', 14, '√', 'n', '', ''),
  ('t_pd_packing_check_t', '合格标志', '合格标志', 15, '√', '', '', ''),
  ('t_pd_packing_check_t', '标志', '标志', 16, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_base_pd_t', '产品编号', '产品编号', 1, '√', '', '', '产品信息文件查询修改'),
  ('t_base_pd_t', '产品名称', '产品名称', 2, '√', '', '', ''),
  ('t_base_pd_t', '条形码', '条形码', 3, '√', '', '', ''),
  ('t_base_pd_t', '属性', '属性', 4, '√', '', '', '');
