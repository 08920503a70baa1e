/*
 * Writes and reads settings through the helpers that take an application and a section, then looks
 * under the full machine-wide key to see what they left there. A machine-wide read tries the
 * machine value, then the per-user one, then the default, and stores what it found at machine
 * level. The expectations in the first test therefore depend on the order of its calls. The second
 * test covers how text is cleaned and the mode that stays per user.
 */
#include <gtest/gtest.h>

#include "data/registre.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {
// The application "Orvalda" with the section "Registre" lands under this key, so reading it
// directly shows the machine-wide value without any fallback.
const QString kKey = "Software\\Quimbra\\Orvalda\\Registre";
}

TEST(Registre, MachineWideFallsBackToPerUserAndCopiesUp) {
    TestContext t;
    SettingsStore& s = t.settings;

    // Nothing anywhere: the default is returned and becomes the machine value.
    EXPECT_EQ(LlegirRegistre(s, true, "Orvalda", "Registre", "AmagarNovetats", "1").toString(), "1");
    EXPECT_EQ(LlegirClauRegistre(s, RegistryRoot::LocalMachine, kKey, "AmagarNovetats").toString(), "1");

    // A per-user value moves up the first time it is read.
    s.setUserValue("Orvalda", "Registre", "URLNovetats", "http://news.example/");
    EXPECT_EQ(LlegirRegistre(s, true, "Orvalda", "Registre", "URLNovetats", "").toString(), "http://news.example/");
    EXPECT_EQ(LlegirClauRegistre(s, RegistryRoot::LocalMachine, kKey, "URLNovetats").toString(), "http://news.example/");

    // Blanks count as missing; "0" does not.
    EscriureClauRegistre(s, RegistryRoot::LocalMachine, kKey, "Novetats", "   ");
    EXPECT_EQ(LlegirRegistre(s, true, "Orvalda", "Registre", "Novetats", "dflt").toString(), "dflt");
    EscriureRegistre(s, true, "Orvalda", "Registre", "AmagarNovetats", 0);
    EXPECT_EQ(LlegirRegistre(s, true, "Orvalda", "Registre", "AmagarNovetats", "1").toString(), "0");
}

TEST(Registre, WritesTrimmedAndReadsUpToANul) {
    TestContext t;
    EscriureRegistre(t.settings, true, "Orvalda", "Dades", "DataImpressioEXE", "  abc  ");
    EXPECT_EQ(LlegirClauRegistre(t.settings, RegistryRoot::LocalMachine, "Software\\Quimbra\\Orvalda\\Dades",
                                 "DataImpressioEXE")
                  .toString(),
              "abc");
    // Stored through the settings object itself, so the NUL is really in the value and the cut to
    // "ab" is made by the read.
    t.settings.setRegistryValue(RegistryRoot::LocalMachine, kKey, "Nul", QString("ab") + QChar(0) + "cd");
    EXPECT_EQ(LlegirClauRegistre(t.settings, RegistryRoot::LocalMachine, kKey, "Nul").toString(), "ab");
    EXPECT_EQ(LlegirClauRegistre(t.settings, RegistryRoot::LocalMachine, "Software\\None", "x").toString(), "");

    // Without the machine-wide flag only the per-user store is used.
    EscriureRegistre(t.settings, false, "Orvalda", "Dades", "CamiDades", "/srv/Orvalda.mdb");
    EXPECT_EQ(LlegirRegistre(t.settings, false, "Orvalda", "Dades", "CamiDades", "").toString(), "/srv/Orvalda.mdb");
    EXPECT_EQ(LlegirRegistre(t.settings, false, "Orvalda", "Dades", "CamiAccess", "none").toString(), "none");
}
