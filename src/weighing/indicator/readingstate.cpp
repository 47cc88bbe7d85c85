/*
 * Keeps two shared reading states: readingState() maps 2 to the second and any other number to the
 * first.
 */
#include "weighing/indicator/readingstate.h"

namespace {
ScaleReadingState g_states[2];
}

ScaleReadingState &readingState(int indicator)
{
    return g_states[indicator == 2 ? 1 : 0];
}

void resetReadingStates()
{
    g_states[0] = ScaleReadingState();
    g_states[1] = ScaleReadingState();
}
