#pragma once
// Passwords of the users: the salted hash kept in `login`.`pwhash` (Argon2id through
// libsodium, in its self-describing text form "$argon2id$v=19$m=...,t=...,p=...$salt$hash"
// with the interactive limits), its check, and the wiping of a password's text once it has
// been used. No function here logs or returns a password.

#include <QByteArray>
#include <QString>

namespace users {

// The hashed form of `password`, trimmed, with a new random salt. Empty when the hash could
// not be made (libsodium could not start, or the memory it needs was refused).
QString hashPassword(const QString& password);

enum class HashCheck {
    Match,    // `password`, trimmed, is the password of the hash
    NoMatch,  // it is not
    Damaged,  // the stored text is no hash text at all: no password can match it
};

// Checks `password`, trimmed, against the hash text `pwhash` (blanks around it ignored).
HashCheck checkHash(const QString& pwhash, const QString& password);

// True when `pwhash`, trimmed, is a hash text that libsodium can check within the bounds
// below: hashFault() is empty for it.
bool isHashText(const QString& pwhash);

// Why `pwhash`, trimmed, is not checked: empty for a hash text within the bounds; else a
// Russian phrase that never quotes the text. The parameters of a hash are bounded before
// it is checked: at most kMaxPasses passes, kMaxMemoryKiB of memory and one lane (this
// program writes the interactive limits: 2 passes and 64 MiB for Argon2id), so that a text
// with a huge pass count or memory size cannot hold up a login.
QString hashFault(const QString& pwhash);
inline constexpr unsigned long long kMaxPasses = 8;
inline constexpr unsigned long long kMaxMemoryKiB = 256ull * 1024;

// Overwrites the characters of `text` in place (in the buffer it shares with the copies it
// was made from, a line edit's own text among them) and empties it. Qt keeps no other copy
// reachable from here: what a widget's undo history held is released without being wiped.
void wipe(QString& text);
void wipe(QByteArray& bytes);

}  // namespace users
