#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

// The small signed text the publisher puts beside the program on the update server:
// which program, its version, size and SHA-256, and until when the publication holds.
// The last line is an Ed25519 signature (libsodium) over every byte before it.
//
//   programa=PTarvelo
//   versao=1.0.1
//   tamanho=48213392
//   sha256=<64 hex digits>
//   expira=2027-06-30T12:00:00Z
//   assinatura=<base64>
struct UpdateManifest {
    QString program;
    QString version;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
    QDateTime expires; // UTC

    enum Check { Valid, NoKey, NotSigned, BadSignature, Malformed, WrongProgram, Expired };

    // The signed file for this manifest. `secretKey` is libsodium's 64-byte secret key.
    QByteArray signedText(const QByteArray &secretKey) const;
    // Checks signature, form, program name and expiry of a downloaded manifest file and
    // fills `out` only when it is valid. `publicKey` is the 32-byte key.
    static Check read(const QByteArray &file, const QByteArray &publicKey, const QString &expectedProgram,
                      const QDateTime &now, UpdateManifest *out);

    // Keys are written in settings and key files as base64; empty on a malformed text.
    static QByteArray decodeKey(const QString &text, int expectedBytes);
};

// SHA-256 of a file, read through a memory map; empty when it cannot be read.
QByteArray fileSha256(const QString &path);
