#pragma once

#include <QString>

// The station's current IPv4 address: the first address of an interface that is up and not the
// loopback; "127.0.0.1" when the machine has no other.
QString LocalIPv4Address();
