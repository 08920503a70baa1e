/*
 * Checks the derivation of the computer's name from a host name, first on fixed strings and then
 * against what the system reports here.
 */
#include <gtest/gtest.h>

#include <QSysInfo>

#include "platform/computer_name.h"

using namespace orvalda;

TEST(NomOrdinador, IsTheHostNameUpToItsFirstDotInCapitals) {
    struct Case {
        const char* host;
        const char* name;
    } cases[] = {
        {"taquilla.parking.local", "TAQUILLA"},
        {"Oficina-2", "OFICINA-2"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},  // 31 at most
        {".hidden", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NomOrdinadorDe(c.host), QLatin1String(c.name)) << c.host;

    // This machine's own name, as the system reports it.
    const QString name = NomOrdinador();
    EXPECT_FALSE(name.isEmpty());
    // NomOrdinadorDe, already checked by the table, serves as the reference for the live name.
    EXPECT_EQ(name, NomOrdinadorDe(QSysInfo::machineHostName().toLatin1()));
}
