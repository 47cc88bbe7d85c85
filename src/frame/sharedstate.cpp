/*
 * Holds the single process-wide SharedState instance and resets it by assigning a fresh default.
 */
#include "frame/sharedstate.h"

namespace {
SharedState g_state;
}

SharedState &Shared()
{
    return g_state;
}

void resetSharedState()
{
    g_state = SharedState();
}
