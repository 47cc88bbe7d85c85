#include "frame/edition.h"

namespace {
Edition g_edition = Edition::Full;
}

void setEdition(Edition edition)
{
    g_edition = edition;
}

Edition edition()
{
    return g_edition;
}
