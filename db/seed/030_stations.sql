-- The installation's units, station types and weighbridge stations, all free until a station claims one.
INSERT INTO Units (UnitNo, UnitName) VALUES (1, '本单位');
INSERT INTO Dictionary (TypeNo, TypeName) VALUES ('0001', '管理系统');
INSERT INTO Dictionary (TypeNo, TypeName) VALUES ('0002', '查询系统');
INSERT INTO Dictionary (TypeNo, TypeName) VALUES ('0003', '称重系统');
INSERT INTO SoftSystem (SoftNo, SoftName, TypeNo, UnitNo, IsUsing, IPAddress) VALUES (1, '1号磅', '0003', 1, 0, '');
INSERT INTO SoftSystem (SoftNo, SoftName, TypeNo, UnitNo, IsUsing, IPAddress) VALUES (2, '2号磅', '0003', 1, 0, '');
INSERT INTO SoftSystem (SoftNo, SoftName, TypeNo, UnitNo, IsUsing, IPAddress) VALUES (3, '3号磅', '0003', 1, 0, '');
