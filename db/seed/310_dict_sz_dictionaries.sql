-- Column dictionary rows of the master data. Key columns keep their own names as captions, because the
-- forms read a clicked row's key from the list column of that name.
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_SSJC', '省市名称', '省市名称', 1, '√', '', '', '省市简称'),
  ('Dict_SSJC', '省市简称', '省市简称', 2, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_DWName', '编码', '编码', 1, '√', '', '', '供货单位信息'),
  ('Dict_DWName', '供货单位', '供货单位', 2, '√', '', '', ''),
  ('Dict_DWName', '助记符', '助记符', 3, '√', '', '', ''),
  ('Dict_DWName', '地址', '地址', 4, '√', '', '', ''),
  ('Dict_DWName', '联系人', '联系人', 5, '√', '', '', ''),
  ('Dict_DWName', '电话', '电话', 6, '√', '', '', ''),
  ('Dict_DWName', 'Email', 'Email', 7, '√', '', '', ''),
  ('Dict_DWName', '开户行', '开户行', 8, '√', '', '', ''),
  ('Dict_DWName', '帐号', '帐号', 9, '√', '', '', ''),
  ('Dict_DWName', '税号', '税号', 10, '√', '', '', ''),
  ('Dict_DWName', '备注', '备注', 11, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_WHName', '编码', '编码', 1, '√', '', '', '货运单位信息'),
  ('Dict_WHName', '运货单位', '运货单位', 2, '√', '', '', ''),
  ('Dict_WHName', '助记符', '助记符', 3, '√', '', '', ''),
  ('Dict_WHName', '地址', '地址', 4, '√', '', '', ''),
  ('Dict_WHName', '联系人', '联系人', 5, '√', '', '', ''),
  ('Dict_WHName', '电话', '电话', 6, '√', '', '', ''),
  ('Dict_WHName', 'Email', 'Email', 7, '√', '', '', ''),
  ('Dict_WHName', '开户行', '开户行', 8, '√', '', '', ''),
  ('Dict_WHName', '帐号', '帐号', 9, '√', '', '', ''),
  ('Dict_WHName', '税号', '税号', 10, '√', '', '', ''),
  ('Dict_WHName', '备注', '备注', 11, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_DLSName', '单位编码', '单位编码', 1, '√', '', '', '代理单位信息'),
  ('Dict_DLSName', '单位名称', '单位名称', 2, '√', '', '', ''),
  ('Dict_DLSName', '助记符', '助记符', 3, '√', '', '', ''),
  ('Dict_DLSName', '地址', '地址', 4, '√', '', '', ''),
  ('Dict_DLSName', '联系人', '联系人', 5, '√', '', '', ''),
  ('Dict_DLSName', '电话', '电话', 6, '√', '', '', ''),
  ('Dict_DLSName', 'Email', 'Email', 7, '√', '', '', ''),
  ('Dict_DLSName', '开户行', '开户行', 8, '√', '', '', ''),
  ('Dict_DLSName', '帐号', '帐号', 9, '√', '', '', ''),
  ('Dict_DLSName', '税号', '税号', 10, '√', '', '', ''),
  ('Dict_DLSName', '备注', '备注', 11, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_THName', '单位编码', '单位编码', 1, '√', '', '', '收货单位信息'),
  ('Dict_THName', '提货单位', '提货单位', 2, '√', '', '', ''),
  ('Dict_THName', '助记符', '助记符', 3, '√', '', '', ''),
  ('Dict_THName', '地址', '地址', 4, '√', '', '', ''),
  ('Dict_THName', '联系人', '联系人', 5, '√', '', '', ''),
  ('Dict_THName', '电话', '电话', 6, '√', '', '', ''),
  ('Dict_THName', 'Email', 'Email', 7, '√', '', '', ''),
  ('Dict_THName', '开户行', '开户行', 8, '√', '', '', ''),
  ('Dict_THName', '帐号', '帐号', 9, '√', '', '', ''),
  ('Dict_THName', '税号', '税号', 10, '√', '', '', ''),
  ('Dict_THName', '备注', '备注', 11, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_CMName', '编码', '编码', 1, '√', '', '', '船名信息'),
  ('Dict_CMName', '原皮重', '船名', 2, '√', '', '', ''),
  ('Dict_CMName', '助记符', '助记符', 3, '√', '', '', ''),
  ('Dict_CMName', '地址', '地址', 4, '√', '', '', ''),
  ('Dict_CMName', '联系人', '联系人', 5, '√', '', '', ''),
  ('Dict_CMName', '电话', '电话', 6, '√', '', '', ''),
  ('Dict_CMName', 'Email', 'Email', 7, '√', '', '', ''),
  ('Dict_CMName', '开户行', '开户行', 8, '√', '', '', ''),
  ('Dict_CMName', '帐号', '帐号', 9, '√', '', '', ''),
  ('Dict_CMName', '税号', '税号', 10, '√', '', '', ''),
  ('Dict_CMName', '备注', '备注', 11, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('DICT_YWLX', '编码', '编码', 1, '√', '', '', '业务类别设置'),
  ('DICT_YWLX', '业务类别', '业务类别', 2, '√', '', '', ''),
  ('DICT_YWLX', '助记符', '助记符', 3, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_HWName', '编码', '编码', 1, '√', '', '', '货物名称设置'),
  ('Dict_HWName', '品名', '品名', 2, '√', '', '', ''),
  ('Dict_HWName', '助记符', '助记符', 3, '√', '', '', ''),
  ('Dict_HWName', '备注', '备注', 4, '√', '', '', ''),
  ('Dict_HWName', '单件重量', '单件重量', 5, '√', 'n', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('dict_gg', '序号', '序号', 1, '√', 'n', '', '规格设置'),
  ('dict_gg', '品名', '品名', 2, '√', '', '', ''),
  ('dict_gg', '规格', '规格', 3, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_CWName', '编码', '编码', 1, '√', '', '', '货位信息'),
  ('Dict_CWName', '货位', '货位', 2, '√', '', '', ''),
  ('Dict_CWName', '助记符', '助记符', 3, '√', '', '', ''),
  ('Dict_CWName', '备注', '备注', 4, '√', '', '', ''),
  ('Dict_CWName', '金额', '金额', 5, '√', 'n', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_FHRY', '车号', '车号', 1, '√', '', '', '发货员信息'),
  ('Dict_FHRY', '发货人', '发货人', 2, '√', '', '', ''),
  ('Dict_FHRY', '助记符', '助记符', 3, '√', '', '', ''),
  ('Dict_FHRY', '电话', '电话', 4, '√', '', '', ''),
  ('Dict_FHRY', '备注', '备注', 5, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_Car', '车号', '车号', 1, '√', '', '', '驾驶员信息'),
  ('Dict_Car', '执行标准', '驾驶员', 2, '√', '', '', ''),
  ('Dict_Car', '助记符', '助记符', 3, '√', '', '', ''),
  ('Dict_Car', '身份证', '身份证', 4, '√', '', '', ''),
  ('Dict_Car', '电话', '电话', 5, '√', '', '', ''),
  ('Dict_Car', '备注', '备注', 6, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('Dict_shry', '编码', '编码', 1, '√', '', '', '收货员信息'),
  ('Dict_shry', '执行标准', '收货员', 2, '√', '', '', ''),
  ('Dict_shry', '助记符', '助记符', 3, '√', '', '', ''),
  ('Dict_shry', '电话', '电话', 4, '√', '', '', ''),
  ('Dict_shry', '备注', '备注', 5, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_hgyy_t', '编码', '编码', 1, '√', '', '', '合格原因'),
  ('t_hgyy_t', '合格原因', '合格原因', 2, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('t_bhgyy_t', '编码', '编码', 1, '√', '', '', '不合格原因'),
  ('t_bhgyy_t', '不合格原因', '不合格原因', 2, '√', '', '', '');
INSERT INTO dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) VALUES
  ('dict_jhgl', '流水号', '流水号', 1, '√', 'n', '', '计划管理'),
  ('dict_jhgl', '计划单号', '计划单号', 2, '√', '', '', ''),
  ('dict_jhgl', '任务号', '任务号', 3, '√', '', '', ''),
  ('dict_jhgl', '是否完成', '是否完成', 4, '√', '', '', ''),
  ('dict_jhgl', '业务类别', '业务类别', 5, '√', '', '', ''),
  ('dict_jhgl', '计划数量', '计划数量', 6, '√', 'n', '', ''),
  ('dict_jhgl', '完成数量', '完成数量', 7, '√', 'n', '', ''),
  ('dict_jhgl', '货物名称', '货物名称', 8, '√', '', '', ''),
  ('dict_jhgl', '货主名称', '货主名称', 9, '√', '', '', ''),
  ('dict_jhgl', '规格', '规格', 10, '√', '', '', ''),
  ('dict_jhgl', '计划价格', '计划价格', 11, '√', 'n', '', ''),
  ('dict_jhgl', '供货单位', '供货单位', 12, '√', '', '', ''),
  ('dict_jhgl', '收货单位', '收货单位', 13, '√', '', '', ''),
  ('dict_jhgl', '备注', '备注', 14, '√', '', '', '');
