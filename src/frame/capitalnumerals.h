#pragma once

#include <QString>

// Weights and amounts in capital Chinese numerals, as weigh tickets print them.
// Both raise AppError for a negative value, for not-a-number and infinity, and for values whose
// integer part has more than twelve digits after rounding to two decimals (no unit names them).

// "壹拾伍点叁陆吨": zero digits and their units are dropped the way the stations' tickets always showed.
QString WeightToCapitalTons(double weight);
// Every digit with its unit down to 分, zeros included: 105.5 gives "壹佰零拾伍元伍角零分".
QString MoneyToCapital(double amount);
