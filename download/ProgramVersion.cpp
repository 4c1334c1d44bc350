#include "ProgramVersion.h"
#include "VersionNumber.h"
#include <QFile>
#include <cstring>

namespace {

// Kept in the program file even though only current() reads it.
[[gnu::used]] const char kMarker[] = TARVELO_VERSION_MARKER(TARVELO_VERSION);
constexpr char kPrefix[] = "TARVELO_VERSAO=";
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;

} // namespace

namespace ProgramVersion {

QString current() { return QString::fromLatin1(kMarker + kPrefixLength); }

QString ofFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    const uchar *data = file.map(0, file.size());
    if (!data)
        return {};
    const char *begin = reinterpret_cast<const char *>(data);
    const char *end = begin + file.size();
    // The search text itself also appears in files that read versions, followed by a
    // zero byte at once; only a prefix followed by a version and a zero byte counts.
    for (const char *p = begin; p < end;) {
        const void *hit = memmem(p, size_t(end - p), kPrefix, kPrefixLength);
        if (!hit)
            break;
        const char *v = static_cast<const char *>(hit) + kPrefixLength;
        const char *q = v;
        while (q < end && q - v < 32 && ((*q >= '0' && *q <= '9') || *q == '.'))
            ++q;
        if (q < end && *q == '\0' && q > v) {
            const QString version = QString::fromLatin1(v, q - v);
            if (VersionNumber::isValid(version))
                return version;
        }
        p = v;
    }
    return {};
}

} // namespace ProgramVersion
