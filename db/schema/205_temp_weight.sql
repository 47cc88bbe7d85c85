-- The live weight of indicator 1#, carried between screens; one row, only ever updated.
CREATE TABLE temp_weight (
  weight FLOAT
);
