#pragma once
#include "NfeDocument.h"
#include <QString>
#include <optional>

class QIODevice;

// Reads an NF-e XML file (alone or wrapped in nfeProc with its protocol) with a streaming
// reader: no document tree, no network, no DTD or entities. Numbers in the file always use
// a dot as the decimal point, whatever the user's locale.
class NfeReader {
public:
    // Larger files are refused unread: a real invoice of a few hundred items is well under
    // one megabyte.
    static constexpr qint64 kMaxFileSize = 5 * 1024 * 1024;

    struct Result {
        std::optional<NfeDocument> document;
        QString error; // a Portuguese message when there is no document
    };

    static Result readFile(const QString &path);
    static Result read(QIODevice &device);
};
