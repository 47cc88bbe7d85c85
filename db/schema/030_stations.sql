-- The stations of the installation; a station claims its row (IsUsing 1) when it is set up.
CREATE TABLE SoftSystem (
  SoftNo INTEGER NOT NULL PRIMARY KEY,
  SoftName VARCHAR(50) @CI@,
  TypeNo VARCHAR(4),
  UnitNo INTEGER,
  IsUsing INTEGER DEFAULT 0 NOT NULL,
  IPAddress VARCHAR(50)
);

-- Organisation units.
CREATE TABLE Units (
  UnitNo INTEGER NOT NULL PRIMARY KEY,
  UnitName VARCHAR(100) @CI@
);

-- Type names of the stations; type "0003" is a weighbridge station.
CREATE TABLE Dictionary (
  TypeNo VARCHAR(4) NOT NULL PRIMARY KEY,
  TypeName VARCHAR(50) @CI@
);
