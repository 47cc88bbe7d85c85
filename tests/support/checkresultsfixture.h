#pragma once

// A small box-check history in the connected central database, covering both ways a check result meets a
// shipping line (a box weighed by itself, one weighed inside a turnover box, one weighed both ways), an
// assignment that spans the month, a line never weighed and a wrong product without a line:
//   pickers   001 张三 K1,K2 on 03-01; 002 李四 K3 on 03-02; 003 王五 K9 03-01..03-31
//   lines     100-1 (P1 10 K1 passed, P2 5 K2 failed), 100-2 (P1 7 K1 passed, inside Z1),
//             200-1 (P3 4 K3 passed, weighed itself and inside Z2), 300-1 (P1 6 K9), 400-1 (imported 03-03)
//   checks    03-01: 100-1 合格, Z1 不合格, 300-1 合格, 500-1 合格; 03-02: 200-1 合格, Z2 合格; 03-03: 999-9
//   不合格 wrong     Z1 P1 2 (03-01), 200-1 P3 1 (03-02), 999-9 P7 1 (03-03)
// All dates are of March 2007. False when a row could not be stored.
bool FillCheckResults();
