#!/usr/bin/env bash
# Makes a demo program folder: station INI files, an embedded database from db/, and the files of data/.
#   make-demo-folder.sh BUILD_DIR FOLDER
# An existing folder is kept as it is (its database holds the weighings made so far).
set -euo pipefail
build=$1 folder=$2
mkdir -p "$folder"
if [ ! -f "$folder/LocDB/LocDB.mdb" ]; then
  mkdir -p "$folder/LocDB"
  "$build/ponderix-mkdb" "$folder/LocDB/LocDB.mdb"
fi
if [ -d data ]; then
  cp -rn data/. "$folder/"
fi
if [ ! -f "$folder/LocPara.ini" ]; then
  printf '[DB]\r\nServerName=local\r\nDatabaseName=Ponderix\r\nUserName=demo\r\nPassword=\r\ndbtype=2\r\ntype=1\r\n主控机=1\r\ndptb=LocDB\\LocDB.mdb\r\n\r\n[ThisSoft]\r\nSoftNo=1\r\nSoftName=1号磅\r\nSoftType=1\r\nSoftUnit=1\r\nSoftComm=1\r\n' > "$folder/LocPara.ini"
fi
if [ ! -f "$folder/data.INI" ]; then
  printf '[QDRV_CardSet]\r\ncmmtype=0\r\n' > "$folder/data.INI"
fi
