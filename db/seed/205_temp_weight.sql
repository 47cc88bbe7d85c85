-- The one row the weighing screen updates with every reading of 1#.
INSERT INTO temp_weight (weight) VALUES (0);
