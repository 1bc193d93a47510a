#include "users/passwords.h"

#include <sodium.h>

#include <cstring>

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

bool isHashText(const QString& pwhash) {
    if (!sodiumReady()) return false;
    const QByteArray text = pwhash.trimmed().toLatin1();
    if (text.isEmpty() || text.size() >= qsizetype(crypto_pwhash_STRBYTES)) return false;
    if (!text.startsWith("$argon2id$") && !text.startsWith("$argon2i$")) return false;
    // needs_rehash decodes the whole text (parameters, salt, hash) and answers -1 for one
    // that does not decode.
    return crypto_pwhash_str_needs_rehash(text.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) >= 0;
}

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
