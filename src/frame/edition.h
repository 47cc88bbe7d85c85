#pragma once

// Two programs come from one tree: the full build and the plainer second build. Each main() sets the
// edition before anything else; the second build's differences switch on it.
enum class Edition { Full, Plain };

void setEdition(Edition edition);
Edition edition();
inline bool isPlainEdition()
{
    return edition() == Edition::Plain;
}
