-- Column dictionary rows of the check results and the analysis result tables. Every column keeps its
-- own name as its caption; the print templates name the fields by these captions.
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_lhrybb_t', '验货日期', '验货日期', 1, '√', '', '', '拣货工作量分析'),
  ('t_lhrybb_t', '拣货员工工号', '拣货员工工号', 2, '√', '', '', ''),
  ('t_lhrybb_t', '姓名', '姓名', 3, '√', '', '', ''),
  ('t_lhrybb_t', '负责库位数量', '负责库位数量', 4, '√', 'n', '', ''),
  ('t_lhrybb_t', '实出货库位数量', '实出货库位数量', 5, '√', 'n', '', ''),
  ('t_lhrybb_t', '应拣货物数量', '应拣货物数量', 6, '√', 'n', '', ''),
  ('t_lhrybb_t', '实际拣货数量', '实际拣货数量', 7, '√', 'n', '', ''),
  ('t_lhrybb_t', '序号', '序号', 8, '√', 'n', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_lhccbb_t', '验货日期', '验货日期', 1, '√', '', '', '拣货人员出错率'),
  ('t_lhccbb_t', '拣货员工工号', '拣货员工工号', 2, '√', '', '', ''),
  ('t_lhccbb_t', '姓名', '姓名', 3, '√', '', '', ''),
  ('t_lhccbb_t', '数量出错率', '数量出错率', 4, '√', '', '', ''),
  ('t_lhccbb_t', '出错货物数量', '出错货物数量', 5, '√', 'n', '', ''),
  ('t_lhccbb_t', '实际拣货数量', '实际拣货数量', 6, '√', 'n', '', ''),
  ('t_lhccbb_t', '序号', '序号', 7, '√', 'n', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_lhcc_zxd_t', '验货日期', '验货日期', 1, '√', '', '', '装箱单出错率'),
  ('t_lhcc_zxd_t', '总出货单数', '总出货单数', 2, '√', 'n', '', ''),
  ('t_lhcc_zxd_t', '总出货箱数', '总出货箱数', 3, '√', 'n', '', ''),
  ('t_lhcc_zxd_t', '实际验货箱数', '实际验货箱数', 4, '√', 'n', '', ''),
  ('t_lhcc_zxd_t', '出错箱数', '出错箱数', 5, '√', 'n', '', ''),
  ('t_lhcc_zxd_t', '出错率', '出错率', 6, '√', '', '', ''),
  ('t_lhcc_zxd_t', '序号', '序号', 7, '√', 'n', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_lhcpccl_t', '序号', '序号', 1, '√', 'n', '', '产品出错机率分析'),
  ('t_lhcpccl_t', '产品编码', '产品编码', 2, '√', '', '', ''),
  ('t_lhcpccl_t', '产品名称', '产品名称', 3, '√', '', '', ''),
  ('t_lhcpccl_t', '所在库位', '所在库位', 4, '√', '', '', ''),
  ('t_lhcpccl_t', '负责人姓名', '负责人姓名', 5, '√', '', '', ''),
  ('t_lhcpccl_t', '总出货数量', '总出货数量', 6, '√', 'n', '', ''),
  ('t_lhcpccl_t', '出错数量', '出错数量', 7, '√', 'n', '', ''),
  ('t_lhcpccl_t', '出错率', '出错率', 8, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_weght_list_t', '流水号', '流水号', 1, '√', 'n', '', '称重情况分析'),
  ('t_weght_list_t', '发货单号', '发货单号', 2, '√', '', '', ''),
  ('t_weght_list_t', '验货日期', '验货日期', 3, '√', '', '', ''),
  ('t_weght_list_t', '验货区间', '验货区间', 4, '√', '', '', ''),
  ('t_weght_list_t', '判断结果', '判断结果', 5, '√', '', '', ''),
  ('t_weght_list_t', '实际重量', '实际重量', 6, '√', 'n', '', ''),
  ('t_weght_list_t', '理论重量', '理论重量', 7, '√', 'n', '', ''),
  ('t_weght_list_t', '低于应该重量最低值', '低于应该重量最低值', 8, '√', 'n', '', ''),
  ('t_weght_list_t', '高于应该重量最高值', '高于应该重量最高值', 9, '√', 'n', '', '');
