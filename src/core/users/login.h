#pragma once
// The login's rules over the table `login`, without a window: the first user in storage
// order (records marked deleted skipped) whose name, trimmed, equals the typed one, trimmed,
// without regard to letter case; the password checked against the hash, or, for a record
// from an earlier installation that has none yet, against the clear `password` (trimmed,
// letter for letter), which that login converts. And the rules of the user management
// window: a password typed for a user, a user added or deleted.

#include "data/result.h"
#include "data/table.h"

#include <QString>

#include <cstdint>

namespace users {

struct LoginOutcome {
    bool accepted = false;
    std::uint32_t position = 0;  // the user found (0: no user of that name)
    bool converted = false;      // a clear password was replaced by its hash at this login
    bool damaged = false;        // the user's pwhash is no hash text, or one beyond the bounds: refused, logged
    QString failure;             // the conversion could not be written (the login stands)
};

// The storage position of the first user not marked deleted whose name matches `name`;
// 0 when there is none. The table's cursor, order and restriction are left as they are.
std::uint32_t findUser(const data::Table& login, const QString& name);

// "OK" of the login dialog. A record with a pwhash that is no hash text is refused and
// written to the program's log (its position, never its content). An accepted record that
// was not converted is converted (the table's cursor moves to it); nothing else is written.
LoginOutcome checkLogin(data::Table& login, const QString& name, const QString& password);

// The password typed for the current user: pwhash := its hashed form (trimmed, a new
// salt), password := empty.
data::Status setPassword(data::Table& login, const QString& password);

// A new user: a blank record, current; empty name and the empty password.
data::Status addUser(data::Table& login);

// Delete in the user management window, after the question: when `confirmed`, the current
// user is marked deleted; either way the cursor moves to the previous user, or stays on
// the first.
data::Status deleteUser(data::Table& login, bool confirmed);

}  // namespace users
