-- The dictionaries the weighing screen's drop-down lists read. A list read ahead when the screen opens is
-- taken at its first use only while its table's count of writes stands; otherwise it is read again, so
-- that another station's new supplier is there. A database made before this file gets it when the
-- program connects.
INSERT INTO record_changes (table_name, changes) VALUES ('Dict_FHRY', 0);
@COUNT_CHANGES(Dict_FHRY)@;
INSERT INTO record_changes (table_name, changes) VALUES ('Dict_Car', 0);
@COUNT_CHANGES(Dict_Car)@;
INSERT INTO record_changes (table_name, changes) VALUES ('Dict_gg', 0);
@COUNT_CHANGES(Dict_gg)@;
INSERT INTO record_changes (table_name, changes) VALUES ('Dict_DLSName', 0);
@COUNT_CHANGES(Dict_DLSName)@;
INSERT INTO record_changes (table_name, changes) VALUES ('Dict_WHName', 0);
@COUNT_CHANGES(Dict_WHName)@;
INSERT INTO record_changes (table_name, changes) VALUES ('Dict_THName', 0);
@COUNT_CHANGES(Dict_THName)@;
INSERT INTO record_changes (table_name, changes) VALUES ('DICT_YWLX', 0);
@COUNT_CHANGES(DICT_YWLX)@;
INSERT INTO record_changes (table_name, changes) VALUES ('Dict_DWName', 0);
@COUNT_CHANGES(Dict_DWName)@;
INSERT INTO record_changes (table_name, changes) VALUES ('Dict_HWName', 0);
@COUNT_CHANGES(Dict_HWName)@;
INSERT INTO record_changes (table_name, changes) VALUES ('Dict_BanCi', 0);
@COUNT_CHANGES(Dict_BanCi)@;
INSERT INTO record_changes (table_name, changes) VALUES ('Dict_CWName', 0);
@COUNT_CHANGES(Dict_CWName)@;
