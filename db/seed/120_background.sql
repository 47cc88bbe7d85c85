-- The background picture shipped in Imagesbf is the one shown until the users choose another.
UPDATE InforCode SET Infor = 'default.jpg' WHERE Code = '5111';
