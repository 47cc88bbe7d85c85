#!/usr/bin/env bash
# Makes a demo program folder: station INI files, an embedded database from db/, and the files of data/.
#   make-demo-folder.sh BUILD_DIR FOLDER
# An existing folder is kept as it is (its database holds the weighings made so far).
set -euo pipefail
build=$1 folder=$2
mkdir -p "$folder"
if [ ! -f "$folder/LocDB/LocDB.mdb" ]; then
  mkdir -p "$folder/LocDB"
  # The administrators 0000 and 0001 get the demo password the README states.
  "$build/ponderix-mkdb" "$folder/LocDB/LocDB.mdb" demo
fi
# The demo station's company name (settings code 0302), so the first start asks for none.
sqlite3 "$folder/LocDB/LocDB.mdb" "insert into InforCode (Code, Caption, Infor) select '0302', '用户名称', 'Larkfield 演示磅站' where not exists (select 1 from InforCode where Code = '0302');"
# A day report with totals (Report/称重日报表.rls from data/), so the first 统计报表查询 shows something.
# The statement is the one the definition form composes for these columns of single records.
sqlite3 "$folder/LocDB/LocDB.mdb" <<SQL
insert into jl_bbgl (bblxbh, bbmc, bbms, bbsql, bblj, jdm)
select 1, '称重日报表', '当日每车的毛重、皮重、净重及合计',
  '  select  "车号","毛重","皮重","净重","品名","称重时间1","磅单号"  from dict_czjl ',
  '$(cd "$folder" && pwd)/Report/称重日报表.rls', '车号,毛重,皮重,净重,品名,称重时间1,磅单号'
where not exists (select 1 from jl_bbgl where bbmc = '称重日报表');
SQL
if [ -d data ]; then
  cp -rn data/. "$folder/"
fi
if [ ! -f "$folder/LocPara.ini" ]; then
  # Station INI files are GBK, as the program reads them.
  printf '[DB]\r\nServerName=local\r\nDatabaseName=Ponderix\r\nUserName=demo\r\nPassword=\r\ndbtype=2\r\ntype=1\r\n主控机=1\r\ndptb=LocDB\\LocDB.mdb\r\n\r\n[ThisSoft]\r\nSoftNo=1\r\nSoftName=1号磅\r\nSoftType=1\r\nSoftUnit=1\r\nSoftComm=1\r\n' | iconv -f UTF-8 -t GBK > "$folder/LocPara.ini"
fi
if [ ! -f "$folder/ConfigFile.ini" ]; then
  # Indicator 1# reads the simulator's STX frames on COM1, which SerialPorts.ini points at its pseudo-terminal.
  printf '[SysPort]\r\nPort=COM1\r\nProtocl=9600,None,8,1\r\nTimeOut=100\r\nReadNum=1\r\nPort2=COM2\r\nProtocl2=9600,None,8,1\r\nTimeOut2=100\r\nReadNum2=1\r\n\r\n[DataFormat]\r\nReceiveNumber=12\r\nStartTag=2\r\nSpaceNumber=0\r\nValidNumber=7\r\nStoreFormat=0\r\nSerial=1\r\n\r\n[SysSet]\r\nDecimal=0\r\n' > "$folder/ConfigFile.ini"
fi
if [ ! -f "$folder/SerialPorts.ini" ]; then
  printf '[Ports]\r\nCOM1=%s/com1\r\n' "$(cd "$folder" && pwd)" > "$folder/SerialPorts.ini"
fi
if [ ! -f "$folder/data.INI" ]; then
  printf '[QDRV_CardSet]\r\ncmmtype=0\r\n' > "$folder/data.INI"
fi
