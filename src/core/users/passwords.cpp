#include "users/passwords.h"

#include <QList>

#include <sodium.h>

#include <cstring>
#include <optional>

namespace users {
namespace {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The trimmed password in UTF-8, the bytes the hash is taken of.
QByteArray passwordBytes(const QString& password) {
    QString trimmed = password.trimmed();
    QByteArray bytes = trimmed.toUtf8();
    // trimmed() gives a new buffer whenever there were blanks to take off; wipe that too.
    if (trimmed.constData() != password.constData()) wipe(trimmed);
    return bytes;
}

}  // namespace

QString hashPassword(const QString& password) {
    if (!sodiumReady()) return {};
    QByteArray bytes = passwordBytes(password);
    char out[crypto_pwhash_STRBYTES] = {};
    const int rc = crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    wipe(bytes);
    if (rc != 0) return {};
    return QString::fromLatin1(out);
}

namespace {

// The number after `key` ("m=", "t=", "p=") in the parameter part, or nullopt when it is
// missing, not all digits, or too big for the bound to matter.
std::optional<unsigned long long> parameter(const QByteArray& parameters, const char* key) {
    for (const QByteArray& part : parameters.split(',')) {
        if (!part.startsWith(key)) continue;
        const QByteArray digits = part.mid(qsizetype(std::strlen(key)));
        if (digits.isEmpty() || digits.size() > 12) return std::nullopt;
        unsigned long long value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + unsigned(c - '0');
        }
        return value;
    }
    return std::nullopt;
}

}  // namespace

QString hashFault(const QString& pwhash) {
    const QString noHash = QStringLiteral("в поле pwhash нет хэша пароля");
    if (!sodiumReady()) return QStringLiteral("библиотека хэширования паролей не запустилась");
    const QByteArray text = pwhash.trimmed().toLatin1();
    if (text.isEmpty() || text.size() >= qsizetype(crypto_pwhash_STRBYTES)) return noHash;
    if (!text.startsWith("$argon2id$") && !text.startsWith("$argon2i$")) return noHash;
    // "$argon2id$v=19$m=65536,t=2,p=1$salt$hash": the parameters are the fourth part.
    const QList<QByteArray> parts = text.split('$');
    if (parts.size() != 6) return noHash;
    const auto memory = parameter(parts[3], "m=");
    const auto passes = parameter(parts[3], "t=");
    const auto lanes = parameter(parts[3], "p=");
    if (!memory || !passes || !lanes) return noHash;
    if (*passes > kMaxPasses || *memory > kMaxMemoryKiB || *lanes != 1)
        return QStringLiteral("параметры хэша пароля в поле pwhash больше допустимых (проходов не более %1, "
                              "памяти не более %2 КБ, один поток)")
            .arg(kMaxPasses)
            .arg(kMaxMemoryKiB);
    // needs_rehash decodes the whole text (parameters, salt, hash) and answers -1 for one
    // that does not decode.
    if (crypto_pwhash_str_needs_rehash(text.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) < 0)
        return noHash;
    return {};
}

bool isHashText(const QString& pwhash) { return hashFault(pwhash).isEmpty(); }

HashCheck checkHash(const QString& pwhash, const QString& password) {
    if (!isHashText(pwhash)) return HashCheck::Damaged;
    const QByteArray text = pwhash.trimmed().toLatin1();
    QByteArray bytes = passwordBytes(password);
    const int rc = crypto_pwhash_str_verify(text.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size()));
    wipe(bytes);
    return rc == 0 ? HashCheck::Match : HashCheck::NoMatch;
}

void wipe(QString& text) {
    // A literal's characters are read-only and hold no typed text: they are left alone.
    if (!text.isEmpty() && text.data_ptr().isMutable()) {
        // constData() does not detach: the characters are overwritten where every copy of
        // this text reads them.
        auto* chars = const_cast<QChar*>(text.constData());
        sodium_memzero(chars, std::size_t(text.size()) * sizeof(QChar));
    }
    text.clear();
}

void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty() && bytes.data_ptr().isMutable()) sodium_memzero(const_cast<char*>(bytes.constData()), std::size_t(bytes.size()));
    bytes.clear();
}

}  // namespace users
