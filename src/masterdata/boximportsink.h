#pragma once

#include "masterdata/boximport.h"
#include "masterdata/boximportlines.h"

#include <QSqlDatabase>

#include <memory>

// What an import does with its lines, one kind of file each.
namespace BoxImport {

// `begin` once inside the transaction, `accept` for each line (false with a problem when the line
// cannot be stored), `store` for each accepted line while no problem has been found.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void begin(const QSqlDatabase &db) = 0;
    virtual bool accept(const ParsedLine &line, Problems *problems) = 0;
    virtual void store(const ParsedLine &line) = 0;
    // After the last line, while no problem has been found.
    virtual void finish() {}
};

std::unique_ptr<Sink> sinkFor(const KindInfo &kind);

// The shipping file's sink (in boximportshipping.cpp).
std::unique_ptr<Sink> shippingSink();

} // namespace BoxImport
