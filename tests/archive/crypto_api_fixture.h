// What the tests of the encryption members share: an archive object whose key
// container lives in a temporary folder, a scripted dialog port for the
// key-generation message, and checks of an error's number and exact text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "archive/crypto_api_and_compression.h"
#include "archive/crypto_api_errors.h"
#include "platform/windows1252.h"
#include "archive_test_files.h"
#include "platform/error.h"
#include "support/scripted_dialog_port.h"
#include "support/temp_folder.h"

namespace orvalda::test {

using crypto_api_errors::Step;
namespace errors = crypto_api_errors;

// A password with characters outside ASCII, which reach the provider as
// their Windows-1252 bytes.
inline const QString kPassword = QString::fromUtf8("Clau del pàrquing €");

class CryptoApiTest : public ::testing::Test {
public:
    // An object with a session open on the key container in folder.
    std::unique_ptr<clsCryptoAPIandCompression> started(const QString& folder) {
        auto object = std::make_unique<clsCryptoAPIandCompression>(dialogs, folder);
        object->SessionStart();
        return object;
    }
    std::unique_ptr<clsCryptoAPIandCompression> started() { return started(keyFolder()); }

    QString keyFolder() const { return dir.file(QStringLiteral("config")); }

    // A new key pair (an exchange pair or a signature pair), exported under
    // kPassword: its public blob and its wrapped private blob.
    struct ExportedPair {
        QByteArray publicBlob, privateBlob;
    };
    static ExportedPair makeAndExport(clsCryptoAPIandCompression& arxiu, bool exchange);

    TempFolder dir;
    ScriptedDialogPort dialogs;
};

// The text form of raw bytes, as the key properties hold them.
inline QString textOfBytes(const QByteArray& bytes) { return windows1252::decode(bytes); }
inline QByteArray bytesOfText(const QString& text) { return windows1252::encode(text); }

inline CryptoApiTest::ExportedPair CryptoApiTest::makeAndExport(clsCryptoAPIandCompression& arxiu, bool exchange) {
    arxiu.Generate_KeyPair(exchange);
    arxiu.Export_KeyPair(kPassword);
    return {bytesOfText(arxiu.ValuePublicKey()), bytesOfText(arxiu.ValuePublicPrivateKey())};
}

inline void expectError(const std::function<void()>& call, long number, const QString& text) {
    try {
        call();
        ADD_FAILURE() << "no error; expected " << number << " " << text.toStdString();
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), number) << error.description().toStdString();
        EXPECT_EQ(error.description(), text);
    }
}

inline void expectStepError(const std::function<void()>& call, crypto_api_errors::Step step, long number) {
    expectError(call, number, crypto_api_errors::textOf(step));
}

}  // namespace orvalda::test
