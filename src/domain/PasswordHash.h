// The login password is kept only as a salted, slow hash (Argon2id, in the text form
// that carries its own salt and costs), so whoever reads PH.pass learns nothing he
// could type; the login compares by hashing what was typed.
#pragma once

#include <QString>

namespace kvl::PasswordHash {

// The widest stored form, in characters (the column PH.pass holds it).
inline constexpr int kMaxLength = 127;

// The stored form of `password`: its hash with a fresh salt; the empty text stays
// empty (no password is asked). Throws DbError when the memory for it is lacking.
QString hashed(const QString &password);

// Whether `typed` is the password whose stored form is `stored`. Never true for a
// `stored` that is not a hash.
bool matches(const QString &stored, const QString &typed);

// Whether `stored` is a hash of this kind (and not a password as typed).
bool isHash(const QString &stored);

// Whether `stored` is a hash made at lower costs (memory or passes) than the program's
// own, which a successful sign-in makes again from the password typed.
bool isWeak(const QString &stored);

// What a file of an older layout holds as its password, as it is to be kept now:
// text as typed becomes its hash; a hash and the empty text stay as they are.
QString fromOlderFile(const QString &stored);

} // namespace kvl::PasswordHash
