/*
 * Finds a user in `login`, checks the typed password and maintains the user records. checkLogin
 * takes a position from findUser and goes by the record: a stored hash is only compared, while a
 * matching clear password is handed to setPassword for replacement. findUser reads by storage
 * position, but setPassword and deleteUser act on the current record, so the cursor must stand on
 * the intended user first.
 */
#include "users/login.h"

#include "data/store_log.h"
#include "users/passwords.h"

namespace users {

std::uint32_t findUser(const data::Table& login, const QString& name) {
    const QString wanted = name.trimmed();
    const int field = login.requireField(u"userid");
    // Positions start at 1, which leaves 0 free to mean that no user was found.
    for (std::uint32_t position = 1; position <= login.recordCount(); ++position) {
        const data::Record record = login.record(position);
        if (record.isDeleted()) continue;
        if (record.value(field).toText().trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return position;
    }
    return 0;
}

LoginOutcome checkLogin(data::Table& login, const QString& name, const QString& password) {
    LoginOutcome outcome;
    outcome.position = findUser(login, name);
    if (outcome.position == 0) return outcome;
    const data::Record record = login.record(outcome.position);
    const QString pwhash = record.text(u"pwhash").trimmed();
    if (!pwhash.isEmpty()) {
        // The fault is found before any hashing: a text with huge parameters is never run.
        if (const QString fault = hashFault(pwhash); !fault.isEmpty()) {
            outcome.damaged = true;
            data::storeLog(QStringLiteral("Таблица login: запись %1 повреждена — %2; вход этому пользователю отказан.")
                               .arg(outcome.position)
                               .arg(fault));
            return outcome;
        }
        outcome.accepted = checkHash(pwhash, password) == HashCheck::Match;
        return outcome;
    }
    // Not converted yet: the clear password, trimmed, letter for letter.
    QString clear = record.text(u"password").trimmed();
    QString typed = password.trimmed();
    outcome.accepted = clear == typed;
    wipe(clear);
    // Without blanks to trim, `typed` shares the buffer of `password`, and wiping in place would
    // destroy the text setPassword needs below. For " abc " trimming made a separate buffer, which
    // can go now.
    if (typed.constData() != password.constData()) wipe(typed);
    if (!outcome.accepted) return outcome;
    // findUser left the cursor where it was, and setPassword writes to the current record.
    login.go(outcome.position);
    if (data::Status s = setPassword(login, password); !s) {
        outcome.failure = s.message();
    } else {
        outcome.converted = true;
    }
    return outcome;
}

data::Status setPassword(data::Table& login, const QString& password) {
    if (login.atEnd()) return data::Status::failure(QStringLiteral("Нет текущего пользователя: пароль не записан."));
    const QString hash = hashPassword(password);
    // Nothing has been written yet, so the old password stays in force when hashing fails.
    if (hash.isEmpty())
        return data::Status::failure(QStringLiteral("Не удалось вычислить хэш пароля (не хватает памяти); пароль не записан."));
    return login.setValues({{QStringLiteral("pwhash"), hash}, {QStringLiteral("password"), QString()}});
}

data::Status addUser(data::Table& login) { return login.append(); }

data::Status deleteUser(data::Table& login, bool confirmed) {
    data::Status status;
    if (confirmed && !login.atEnd()) status = login.markDeleted();
    login.previous();
    return status;
}

}  // namespace users
