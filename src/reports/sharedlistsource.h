#pragma once

struct ListSource;

// The frame's find and column dialogs still read the current list from the shared state: a report form
// that owns its list hands it over this way just before it opens one of them.
void ShareListSource(const ListSource &source);
