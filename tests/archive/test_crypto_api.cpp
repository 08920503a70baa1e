// The encryption and signing members of the archive class: their edge cases,
// bad input, the targets they must never damage, the session and the key
// container that stands in for the Windows key store.
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "archive/crypto_api_container.h"
#include "archive/crypto_api_provider.h"
#include "crypto_api_fixture.h"

using namespace orvalda;
using namespace orvalda::test;


// The cases worth testing, one row each.
TEST_F(CryptoApiTest, EdgeCases) {
    // The check takes the fixture as a parameter because the lambdas capture nothing and so have
    // no access to its members by themselves.
    struct Case {
        const char* name;
        std::function<void(CryptoApiTest&)> check;
    };
    const Case cases[] = {
        {"an n-byte file encrypts to n + s + 2 bytes, s being 0, the last byte s + 1",
         [](CryptoApiTest& t) {
             auto arxiu = t.started();
             writeFile(t.dir.file("a.mdb"), sampleData(1000, 1));
             arxiu->EncryptFile(t.dir.file("a.mdb"), t.dir.file("a.xif"), kPassword);
             const QByteArray encrypted = readFile(t.dir.file("a.xif"));
             // The file ends with a trailer and one byte that gives the trailer's length. With an
             // empty salt the trailer is a single zero byte, so 1000 + 1 + 1 = 1002. The reader
             // works backwards from the last byte, which is why its position must not move.
             EXPECT_EQ(encrypted.size(), 1002);
             EXPECT_EQ(encrypted.right(2), QByteArray("\0\x01", 2));
             // The salt value includes the closing zero, so it is a text of one character and not
             // an empty one.
             EXPECT_EQ(arxiu->ValueSALT(), QString(QChar(0)));
         }},
        {"a wrong password decrypts to other bytes of the right length, without an error",
         [](CryptoApiTest& t) {
             auto arxiu = t.started();
             const QByteArray content = sampleData(5000, 2);
             writeFile(t.dir.file("a.mdb"), content);
             arxiu->EncryptFile(t.dir.file("a.mdb"), t.dir.file("a.xif"), kPassword);
             arxiu->DecryptFile(t.dir.file("a.xif"), t.dir.file("b.mdb"), kPassword);
             EXPECT_TRUE(readFile(t.dir.file("b.mdb")) == content);
             // The password is not compared with anything, so the call returns normally and the
             // length is right. A caller cannot take the lack of an error as proof that the
             // password was correct.
             arxiu->DecryptFile(t.dir.file("a.xif"), t.dir.file("c.mdb"), QStringLiteral("una altra"));
             const QByteArray wrong = readFile(t.dir.file("c.mdb"));
             EXPECT_EQ(wrong.size(), content.size());
             EXPECT_FALSE(wrong == content);
         }},
        {"each key text empties the other; Export_KeyPair sets both",
         [](CryptoApiTest& t) {
             auto arxiu = t.started();
             // Each setter is run while the other text is filled, since an already empty text
             // would prove nothing. The rule means that whoever imports must set just the one text
             // that is wanted.
             arxiu->setValuePublicPrivateKey(QStringLiteral("privada"));
             arxiu->setValuePublicKey(QStringLiteral("pública"));
             EXPECT_EQ(arxiu->ValuePublicPrivateKey(), QString());
             arxiu->setValuePublicPrivateKey(QStringLiteral("privada"));
             EXPECT_EQ(arxiu->ValuePublicKey(), QString());
             arxiu->Generate_KeyPair(true);
             arxiu->Export_KeyPair(kPassword);
             // A key length of 0 leaves the choice to the provider, and the sizes show 1024 bits:
             // 20 bytes of head plus a 128-byte modulus make 148. The private form adds five parts
             // of 64 bytes and one of 128, giving 596.
             EXPECT_EQ(bytesOfText(arxiu->ValuePublicKey()).size(), 148);
             EXPECT_EQ(bytesOfText(arxiu->ValuePublicPrivateKey()).size(), 596);
         }},
        {"KeyLength reads back what was written, and overflows past 16 bits",
         [](CryptoApiTest& t) {
             // The property works without a session, so the object is built directly here.
             clsCryptoAPIandCompression arxiu(t.dialogs, t.keyFolder());
             EXPECT_EQ(arxiu.KeyLength(), 0);
             for (qint32 length : {1024, 32767, -32768, -1, 0}) {
                 arxiu.setKeyLength(length);
                 EXPECT_EQ(arxiu.KeyLength(), length);
             }
             // A known value is set first so that the loop can tell an untouched length from one
             // that was overwritten before the error.
             arxiu.setKeyLength(1024);
             // The first two values lie one step outside the range. For 65536 * 2 the low 16 bits
             // are all zero, so a plain narrowing would quietly store 0, which stands for the
             // default length.
             for (qint32 length : {32768, -32769, 65536 * 2}) {
                 expectError([&] { arxiu.setKeyLength(length); }, 6,
                             QStringLiteral("Desbordament: la longitud de clau %1 ha d'estar entre -32768 i 32767")
                                 .arg(length));
                 EXPECT_EQ(arxiu.KeyLength(), 1024);
             }
         }},
        {"a signed file whose data changed fails with the bad-signature text and writes nothing",
         [](CryptoApiTest& t) {
             auto arxiu = t.started();
             // The argument false makes the signing pair and true the pair for encryption. Signing
             // needs the former.
             arxiu->Generate_KeyPair(false);
             const QByteArray content = sampleData(3000, 3);
             writeFile(t.dir.file("a.txt"), content);
             arxiu->SignFile_KeyPair(t.dir.file("a.txt"), t.dir.file("a.sig"));
             QByteArray signedFile = readFile(t.dir.file("a.sig"));
             // The signed file is the data in clear, the 128-byte signature of a 1024-bit key and
             // one length byte.
             EXPECT_EQ(signedFile.size(), 3000 + 128 + 1);
             EXPECT_TRUE(signedFile.left(3000) == content);
             arxiu->ValidateFile_KeyPair(t.dir.file("a.sig"), t.dir.file("b.txt"));
             EXPECT_TRUE(readFile(t.dir.file("b.txt")) == content);

             // A single bit changes inside the data, before the trailer at offset 3000. The layout
             // stays valid, so the error has to come from the signature check and not from the
             // length check.
             signedFile[1234] = static_cast<char>(signedFile[1234] ^ 1);
             writeFile(t.dir.file("a.sig"), signedFile);
             // The target exists beforehand, so the test can see whether it was emptied or deleted
             // before the signature was checked.
             writeFile(t.dir.file("c.txt"), "abans");
             expectStepError([&] { arxiu->ValidateFile_KeyPair(t.dir.file("a.sig"), t.dir.file("c.txt")); },
                             Step::BadSignature, errors::kBadSignature);
             EXPECT_EQ(readFile(t.dir.file("c.txt")), "abans");
         }},
        {"SignString_KeyPair returns its argument and leaves the signature in ValueSignature",
         [](CryptoApiTest& t) {
             auto arxiu = t.started();
             arxiu->Generate_KeyPair(false);
             const QString text = QString::fromUtf8("Rebut 17: 12,50 €");
             // The text comes back unsigned; the signature has to be fetched from ValueSignature
             // and sent along separately, or the receiver has nothing to check against.
             EXPECT_EQ(arxiu->SignString_KeyPair(text), text);
             EXPECT_EQ(arxiu->ValueSignature().size(), 128);
             // Validation uses the signature still held by this object. A different object must be
             // given it through setValueSignature first.
             EXPECT_EQ(arxiu->ValidateString_KeyPair(text), text);
             expectStepError([&] { arxiu->ValidateString_KeyPair(text + QLatin1Char('.')); }, Step::BadSignature,
                             errors::kBadSignature);
         }},
        {"every file member fails on an empty source before the target is touched",
         [](CryptoApiTest& t) {
             auto arxiu = t.started();
             arxiu->Generate_KeyPair(true);
             const QString empty = t.dir.file("buit.txt"), target = t.dir.file("desti.txt");
             writeFile(empty, "");
             writeFile(target, "abans");
             // The lambdas refer to the local object and paths, which outlive the loop that calls
             // them.
             const std::function<void()> members[] = {
                 [&] { arxiu->EncryptFile(empty, target, kPassword); },
                 [&] { arxiu->DecryptFile(empty, target, kPassword); },
                 [&] { arxiu->EncryptFile_KeyPair(empty, target); },
                 [&] { arxiu->DecryptFile_KeyPair(empty, target); },
                 [&] { arxiu->SignFile_KeyPair(empty, target); },
                 [&] { arxiu->ValidateFile_KeyPair(empty, target); },
             };
             for (const auto& member : members) {
                 // Error 9 must be raised for all six alike, readers as well as writers. Empty
                 // text, in contrast, encrypts to empty text without an error.
                 expectError(member, 9, QStringLiteral("Subíndex fora de l'interval: no hi ha cap byte per tractar"));
                 EXPECT_EQ(readFile(target), "abans");
             }
         }},
    };
    // The rows share one fixture, so files and the key container of one row are still there in the
    // next. A row must write the files it reads and generate the pair it needs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture itself is handed over, which gives the row its folder, dialogs and
        // started().
        c.check(*this);
    }
}

TEST_F(CryptoApiTest, TextsAndArraysCarryEveryByte) {
    auto arxiu = started();
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    // Every byte value becomes one character. Zero bytes and the values without a Windows-1252
    // character are included, as encrypted text may contain any of them.
    const QString text = textOfBytes(all);
    const QString encrypted = arxiu->EncryptString(text, kPassword);
    // In memory there is no trailer: 256 bytes stay 256, whereas the file form adds at least two.
    // Text and file forms therefore cannot be exchanged without handling the trailer.
    EXPECT_EQ(encrypted.size(), 256);
    EXPECT_NE(encrypted, text);
    EXPECT_EQ(arxiu->DecryptString(encrypted, kPassword), text);

    QByteArray array = all;
    arxiu->EncryptByteArray(array, kPassword);
    // The array and text members must produce the same bytes, so data encrypted by one can be
    // decrypted by the other.
    EXPECT_EQ(array, bytesOfText(encrypted));
    arxiu->DecryptByteArray(array, kPassword);
    EXPECT_EQ(array, all);

    // Every encryption starts the key stream anew: the same password gives
    // the same bytes each time (the weakness kept for compatibility).
    EXPECT_EQ(arxiu->EncryptString(text, kPassword), encrypted);
    EXPECT_EQ(arxiu->EncryptString(QString(), kPassword), QString());

    // Key-pair encryption of the same text, through the container's exchange pair.
    arxiu->Generate_KeyPair(true);
    const QString sealed = arxiu->EncryptString_KeyPair(text);
    EXPECT_EQ(sealed.size(), 256);
    // The session key is sealed for a 1024-bit pair: 12 bytes of head and a 128-byte block. It
    // stands apart from the text, which keeps its length of 256, and has to be passed on together
    // with it.
    EXPECT_EQ(bytesOfText(arxiu->ValueSessionKey()).size(), 140);
    // Decryption takes the session key from the value the encryption left in this object, so the
    // two calls belong together in this order.
    EXPECT_EQ(arxiu->DecryptString_KeyPair(sealed), text);
    QByteArray pairArray = all;
    arxiu->EncryptByteArray_KeyPair(pairArray);
    arxiu->DecryptByteArray_KeyPair(pairArray);
    EXPECT_EQ(pairArray, all);

    // Signing an array signs the same bytes as the text; a changed array fails the check.
    arxiu->Generate_KeyPair(false);
    // The text is the one made from the same 256 bytes, which allows the two signatures to be
    // compared directly. Equal data and key must give an equal signature.
    arxiu->SignString_KeyPair(text);
    const QString textSignature = arxiu->ValueSignature();
    // Cleared so that the comparison below cannot succeed on the signature left by the text.
    arxiu->setValueSignature(QString());
    arxiu->SignByteArray_KeyPair(all);
    EXPECT_EQ(arxiu->ValueSignature(), textSignature);
    // Success has no return value to look at; a bad signature would throw and end the test here.
    arxiu->ValidateByteArray_KeyPair(all);
    QByteArray changed = all;
    // Position 200 held the byte value 200 and "x" is 120, so the content does change.
    changed[200] = 'x';
    expectStepError([&] { arxiu->ValidateByteArray_KeyPair(changed); }, Step::BadSignature, errors::kBadSignature);
}

TEST_F(CryptoApiTest, KeyPairsRoundTripBetweenContainers) {
    // Each folder holds its own key container, so a and b act as two users who share nothing but
    // the exported texts.
    auto a = started(dir.file("a"));
    a->Generate_KeyPair(true);
    // Generating a pair shows one message, so a caller must be ready for a dialog. The length 0 in
    // its text is the unset property, not the size of the key that is made.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text,
              QStringLiteral("Using key length of: 0 using this CSP: ") + crypto_api::Provider::name());
    EXPECT_EQ(dialogs.calls()[0].style, msg::OKOnly);
    EXPECT_EQ(dialogs.calls()[0].title, QString());
    a->Export_KeyPair(kPassword);

    // The pair goes into another user's container with its password...
    auto b = started(dir.file("b"));
    // The exported text carries the private key in a form that the export password opens, so the
    // import must be given the same password.
    b->setValuePublicPrivateKey(a->ValuePublicPrivateKey());
    b->Import_KeyPair(kPassword, true);
    const QByteArray content = sampleData(70000, 4);
    writeFile(dir.file("a.mdb"), content);
    a->EncryptFile_KeyPair(dir.file("a.mdb"), dir.file("a.xif"));
    const QByteArray encrypted = readFile(dir.file("a.xif"));
    EXPECT_EQ(encrypted.size(), 70000 + 140 + 1);
    // char may be signed, in which case 140 would read as -116; the cast gives the length as the
    // reader needs it.
    EXPECT_EQ(static_cast<quint8>(encrypted.back()), 140);
    b->DecryptFile_KeyPair(dir.file("a.xif"), dir.file("b.mdb"));
    EXPECT_TRUE(readFile(dir.file("b.mdb")) == content);
    // The password belongs to the exported text and not to the pair, so the same pair can go out
    // under a new one and its public half stays identical.
    b->Export_KeyPair(QStringLiteral("una altra"));
    EXPECT_EQ(b->ValuePublicKey(), a->ValuePublicKey());

    // ...and out again under another password.
    b->SessionEnd();
    auto again = started(dir.file("b"));
    // SessionEnd has already been called on b, yet its key texts can still be read, since they
    // belong to the object and not to the session.
    again->setValuePublicPrivateKey(b->ValuePublicPrivateKey());
    again->Import_KeyPair(QStringLiteral("una altra"), true);
    // The file was sealed by a for the original pair, so opening it shows that the private key
    // survived two exports and two imports.
    again->DecryptFile_KeyPair(dir.file("a.xif"), dir.file("c.mdb"));
    EXPECT_TRUE(readFile(dir.file("c.mdb")) == content);

    // A public key alone checks signatures made with its pair.
    a->Generate_KeyPair(false);
    // Export_KeyPair takes no choice of pair; after generating the signing pair it gives that one,
    // which is why the public key passed on below can check a's signature.
    a->Export_KeyPair(kPassword);
    const QString text = QStringLiteral("Torn de tarda");
    a->SignString_KeyPair(text);
    again->setValuePublicKey(a->ValuePublicKey());
    // A public key is imported without a password. The text set just before has also emptied the
    // private one, so no private key can be picked up by mistake.
    again->Import_KeyPair(QString(), false);
    again->setValueSignature(a->ValueSignature());
    EXPECT_EQ(again->ValidateString_KeyPair(text), text);
    // The public half can be exported, so the call gets past that step and stops at the private
    // one, which this object does not have for the imported key.
    expectStepError([&] { again->Export_KeyPair(kPassword); }, Step::ExportPrivateBlob, errors::kBadKey);
}

TEST_F(CryptoApiTest, BadInputFailsWithTheStepsTextAndLeavesTheTargetAlone) {
    auto arxiu = started();
    const auto [publicBlob, privateBlob] = makeAndExport(*arxiu, true);

    // Puts a 32-bit little-endian value into a copy of the key blob. Offset 4 holds the algorithm
    // and offset 12 the length in bits, so a single field can be falsified while the rest stays
    // genuine.
    auto withWord = [](QByteArray blob, int offset, quint32 value) {
        for (int i = 0; i < 4; ++i) blob[offset + i] = static_cast<char>(value >> (8 * i));
        return blob;
    };
    // Step tells where in the import the failure must occur and number which error the provider
    // reports. Checking both keeps a case from passing on a different error than the one intended.
    struct ImportCase {
        const char* name;
        QByteArray publicKey, privateKey;
        QString password;
        Step step;
        long number;
    };
    // A claim of 16384 bits would need a modulus of 2048 bytes, while the blob holds far fewer, so
    // the claimed length must be checked against the data before it is used. The wrong password
    // and the cut private blob give the same error, so a user cannot be told which of the two it
    // was.
    const ImportCase imports[] = {
        {"no key text", {}, {}, kPassword, Step::ImportNoKeyText, errors::kNoKeyText},
        {"a public key that is no blob", "hola", {}, {}, Step::ImportPublicBlob, errors::kBadData},
        {"a public blob cut short", publicBlob.left(100), {}, {}, Step::ImportPublicBlob, errors::kBadData},
        {"a public blob that claims 16384 bits", withWord(publicBlob, 12, 16384), {}, {}, Step::ImportPublicBlob,
         errors::kBadData},
        {"a public blob of another algorithm", withWord(publicBlob, 4, 0x6801), {}, {}, Step::ImportPublicBlob,
         errors::kBadAlgorithm},
        {"a private blob where the public one goes", privateBlob, {}, {}, Step::ImportPublicBlob, errors::kBadData},
        {"a wrong private-key password", {}, privateBlob, QStringLiteral("clau del pàrquing €"),
         Step::ImportPrivateBlob, errors::kBadData},
        {"a private blob cut short", {}, privateBlob.left(300), kPassword, Step::ImportPrivateBlob, errors::kBadData},
        {"a private key that is no blob", {}, "x", kPassword, Step::ImportPrivateBlob, errors::kBadData},
    };
    for (const ImportCase& c : imports) {
        SCOPED_TRACE(c.name);
        // Every round opens the same folder, so a key stored by any one failed import would still
        // be there for the check after the loop.
        auto other = started(dir.file("altre"));
        // Only a text that has content is set, because setting one empties the other: writing both
        // in turn would wipe the public key under test.
        if (!c.publicKey.isEmpty()) other->setValuePublicKey(textOfBytes(c.publicKey));
        if (!c.privateKey.isEmpty()) other->setValuePublicPrivateKey(textOfBytes(c.privateKey));
        expectStepError([&] { other->Import_KeyPair(c.password, true); }, c.step, c.number);
    }
    // Nothing reached the container: it holds no key to encrypt with.
    auto other = started(dir.file("altre"));
    // Encryption gets as far as looking for the public key and finds none, which shows that no
    // failed import left a pair behind.
    expectStepError([&] { other->EncryptString_KeyPair(QStringLiteral("x")); }, Step::KeyPairPublicKey,
                    errors::kNoKey);

    // Files whose trailer does not fit them.
    const QString target = dir.file("desti.txt");
    writeFile(target, "abans");
    struct FileCase {
        const char* name;
        QByteArray bytes;
    };
    // A file is long enough only if it has more bytes than its last byte plus one. The first case
    // has 3 bytes but needs more than 6, the second has 10 and needs more than 256, the third has
    // 2 and needs more than 2, and the fourth has 1 and needs more than 1.
    const FileCase files[] = {
        {"a length byte past the start", QByteArray("AB\x05")},
        {"a length byte of 255 in a short file", QByteArray(10, '\xff')},
        {"a trailer with no data before it", QByteArray("\x00\x01", 2)},
        {"the length byte alone", QByteArray(1, '\0')},
    };
    for (const FileCase& c : files) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("curt.bin"), c.bytes);
        const QString text = QStringLiteral("Subíndex fora de l'interval: el fitxer %1 no té les dades i la cua que "
                                            "indica el seu darrer byte")
                                 .arg(dir.file("curt.bin"));
        expectError([&] { arxiu->DecryptFile(dir.file("curt.bin"), target, kPassword); }, 9, text);
        // The three readers share the trailer layout and so the same check and text. It comes
        // before any key is used, so the file is reported as too short whatever keys are present.
        expectError([&] { arxiu->DecryptFile_KeyPair(dir.file("curt.bin"), target); }, 9, text);
        expectError([&] { arxiu->ValidateFile_KeyPair(dir.file("curt.bin"), target); }, 9, text);
        EXPECT_EQ(readFile(target), "abans");
    }

    // A session-key trailer that is not a session key, and a missing source.
    writeFile(dir.file("fals.xif"), QByteArray("dades") + QByteArray(140, 'k') + QByteArray(1, char(140)));
    // This file passes the length check, with 5 data bytes, 140 trailer bytes and a matching last
    // byte. The failure thus comes from importing the session key, a later step that must also
    // leave the target alone.
    expectStepError([&] { arxiu->DecryptFile_KeyPair(dir.file("fals.xif"), target); },
                    Step::KeyPairImportSessionKey, errors::kBadData);
    expectError([&] { arxiu->EncryptFile(dir.file("no.hi.es"), target, kPassword); }, 53,
                QStringLiteral("No s'ha trobat el fitxer %1").arg(dir.file("no.hi.es")));
    EXPECT_EQ(readFile(target), "abans");
    // The complete listing shows that no temporary file remains after any of the failures, the
    // missing source included.
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"altre", "config", "curt.bin", "desti.txt", "fals.xif"}));
}

// Mended: a trailer over 255 bytes used to fail only after the target was deleted.
TEST_F(CryptoApiTest, TrailerTooLongIsRefusedBeforeTheTargetIsTouched) {
    auto arxiu = started();
    // With 2048 bits a signature takes 256 bytes and a sealed session key 12 + 256 = 268. Both
    // exceed 255, the most that the single length byte can express.
    arxiu->setKeyLength(2048);
    // Signing and encryption use different pairs, and the new length applies only to pairs
    // generated after it was set, so both are made here.
    arxiu->Generate_KeyPair(false);
    arxiu->Generate_KeyPair(true);
    writeFile(dir.file("a.txt"), sampleData(500, 5));
    writeFile(dir.file("desti.txt"), "abans");
    expectError([&] { arxiu->SignFile_KeyPair(dir.file("a.txt"), dir.file("desti.txt")); }, 6,
                QStringLiteral("Desbordament: una cua de 256 bytes no es pot desar al fitxer (el màxim és 255)"));
    expectError([&] { arxiu->EncryptFile_KeyPair(dir.file("a.txt"), dir.file("desti.txt")); }, 6,
                QStringLiteral("Desbordament: una cua de 268 bytes no es pot desar al fitxer (el màxim és 255)"));
    EXPECT_EQ(readFile(dir.file("desti.txt")), "abans");
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"a.txt", "config", "desti.txt"}));
    // The in-memory forms still work at that length.
    EXPECT_EQ(bytesOfText(arxiu->ValueSessionKey()).size(), 268);
    // The signature was made before the file was refused and stays available, so a caller can
    // still keep it separately from the data.
    EXPECT_EQ(arxiu->ValueSignature().size(), 256);
}

TEST_F(CryptoApiTest, KeyLengthsTheProviderCannotMakeFailGeneration) {
    auto arxiu = started();
    // All four fit into 16 bits, so the setter takes them, and the refusal comes only when the
    // provider is asked to make the key.
    for (qint32 length : {100, 1001, -1, 32767}) {
        SCOPED_TRACE(length);
        // Cleared in each round so that the count of one message below refers to this length
        // alone.
        dialogs.clear();
        arxiu->setKeyLength(length);
        expectStepError([&] { arxiu->Generate_KeyPair(true); }, Step::GenerateKeyPair, errors::kBadFlags);
        ASSERT_EQ(dialogs.messages().size(), 1u);
        // The message appears before the key is made, so the user sees it even when generation
        // then fails.
        EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("Using key length of: %1 using").arg(length)));
    }
    // The same object goes on to work with a length the provider accepts, so a failed generation
    // leaves the session usable. The public blob is then 20 bytes of head and 512 / 8 = 64 bytes
    // of modulus.
    arxiu->setKeyLength(512);
    arxiu->Generate_KeyPair(true);
    arxiu->Export_KeyPair(kPassword);
    EXPECT_EQ(bytesOfText(arxiu->ValuePublicKey()).size(), 20 + 64);
}

TEST_F(CryptoApiTest, MembersNeedASession) {
    // Built directly, because started() would open the session whose absence is tested here.
    clsCryptoAPIandCompression arxiu(dialogs, keyFolder());
    const long none = errors::kInvalidParameter;
    // The expected step is the first one in each member that needs the provider, so these lines
    // also fix the order of steps: password encryption and signing begin with the hash, key-pair
    // encryption with the session key.
    expectStepError([&] { arxiu.EncryptString(QStringLiteral("x"), kPassword); }, Step::CreateHash, none);
    expectStepError([&] { arxiu.SignString_KeyPair(QStringLiteral("x")); }, Step::CreateHash, none);
    expectStepError([&] { arxiu.EncryptString_KeyPair(QStringLiteral("x")); }, Step::KeyPairSessionKey, none);
    expectStepError([&] { arxiu.DecryptString_KeyPair(QStringLiteral("x")); }, Step::KeyPairImportSessionKey, none);
    expectStepError([&] { arxiu.Generate_KeyPair(true); }, Step::GenerateKeyPair, none);
    expectStepError([&] { arxiu.Export_KeyPair(kPassword); }, Step::ExportPublicBlob, none);
    // A key text is set so that the import has something to work on and does not stop for lack of
    // one.
    arxiu.setValuePublicKey(QStringLiteral("x"));
    expectStepError([&] { arxiu.Import_KeyPair(kPassword, true); }, Step::ImportPublicBlob, none);
    // Neither the constructor nor the failed calls may create the key folder; that is left to
    // SessionStart.
    EXPECT_FALSE(QFileInfo::exists(keyFolder()));

    arxiu.SessionStart();
    EXPECT_EQ(arxiu.DecryptString(arxiu.EncryptString(QStringLiteral("x"), kPassword), kPassword), "x");
    arxiu.SessionEnd();
    // Ending a session that is already closed must do nothing, so clean-up code can call it
    // without asking first.
    arxiu.SessionEnd();
    // After the end the object behaves as before the first start, with the same step and error.
    expectStepError([&] { arxiu.EncryptString(QStringLiteral("x"), kPassword); }, Step::CreateHash, none);
}

TEST_F(CryptoApiTest, ContainerIsTheUsersOwnAndSealed) {
    auto arxiu = started();
    const QString path = crypto_api::KeyContainer::pathIn(keyFolder());
    ASSERT_TRUE(QFileInfo::exists(path));
    // The modulus begins after the 20-byte head; 32 bytes of it are enough to make a chance match
    // in the file practically impossible.
    const QByteArray modulus = makeAndExport(*arxiu, false).publicBlob.mid(20, 32);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask leaves the nine permission bits and drops the file type. 0600 means that the owner
    // may read and write and that group and others may do nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No part of the key is in the file in clear: not even the modulus.
    EXPECT_FALSE(readFile(path).contains(modulus));

    // A second object of the same user signs with the stored pair.
    auto second = started();
    // No pair is generated on this object, so the signature can only come from the stored one. The
    // first object then checks it, which shows that both use the same key.
    second->SignString_KeyPair(QStringLiteral("x"));
    arxiu->setValueSignature(second->ValueSignature());
    arxiu->ValidateString_KeyPair(QStringLiteral("x"));

    // Under another user's key the pair does not open.
    writeFile(keyFolder() + "/password.key", QByteArray(32, 'u'));
    // The session still starts with the replaced key file: the container is opened first, and the
    // pair inside is unsealed only when it is needed. The error therefore appears at signing and
    // not at the start.
    auto stranger = started();
    expectStepError([&] { stranger->SignString_KeyPair(QStringLiteral("x")); }, Step::SignHash, errors::kBadKeyset);

    // A file that is no container, and a folder that cannot be made.
    writeFile(path, "no és un contenidor");
    clsCryptoAPIandCompression damaged(dialogs, keyFolder());
    // Unreadable content is reported at the start of the session, with a different error from that
    // of a folder which cannot be made, so the two causes can be told apart.
    expectStepError([&] { damaged.SessionStart(); }, Step::SessionStart, errors::kKeysetEntryBad);
    // A plain file takes the place of the parent folder, so creating config below it fails
    // whatever rights the test runs with.
    writeFile(dir.file("fitxer"), "x");
    clsCryptoAPIandCompression nowhere(dialogs, dir.file("fitxer/config"));
    expectStepError([&] { nowhere.SessionStart(); }, Step::SessionStart, errors::kBadKeyset);
}

TEST_F(CryptoApiTest, ListAvailableProvidersNamesTheOpenSslProviders) {
    clsCryptoAPIandCompression arxiu(dialogs, keyFolder());
    // Each name ends with a carriage return and line feed, the last one too, so splitting the text
    // at line ends leaves an empty piece at the end.
    const QString list = QStringLiteral("OpenSSL Legacy Provider 1\r\nOpenSSL Default Provider 1\r\n");
    EXPECT_EQ(arxiu.ListAvailableProviders(), list);
    arxiu.SessionStart();
    // Opening a session loads what the class needs from OpenSSL, and this must not add to the
    // list, repeat an entry or change the order.
    EXPECT_EQ(arxiu.ListAvailableProviders(), list);
}
