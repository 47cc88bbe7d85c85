#pragma once

class QDialog;

// The weighing screen's designed controls, under their object names, built into an empty dialog: what
// the layout designer copies and the shipped layout is made from.
void BuildWeighingScreenDesign(QDialog *into);
