// Argon2id through the system's libsodium, at its costs for interactive logins
// (a fraction of a second and 64 MiB), so trying guesses against a copied file is slow.
#include "PasswordHash.h"

#include "DbError.h"

#include <QRegularExpression>

#include <sodium.h>

namespace kvl::PasswordHash {

namespace {

void ready()
{
    // Safe to call again; it fails only when the system offers no random source.
    if (sodium_init() < 0)
        throw DbError(QStringLiteral("不能初始化密码的加密函数库。"));
}

} // namespace

QString hashed(const QString &password)
{
    if (password.isEmpty())
        return QString();
    ready();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw DbError(QStringLiteral("内存不足，不能保存密码。"));
    static_assert(crypto_pwhash_STRBYTES - 1 <= kMaxLength);
    return QString::fromLatin1(out);
}

bool matches(const QString &stored, const QString &typed)
{
    if (!isHash(stored))
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

bool isHash(const QString &stored)
{
    if (stored.size() > kMaxLength || !stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)))
        return false;
    ready();
    // -1: not a hash this library can read; 0 or 1: one, at our costs or at others.
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
           >= 0;
}

bool isWeak(const QString &stored)
{
    if (!isHash(stored))
        return false;
    // The text form carries its costs: memory in KiB and passes, e.g. "$argon2id$v=19$m=65536,t=2,p=1$...".
    static const QRegularExpression costs(QStringLiteral("^\\$argon2id\\$v=\\d+\\$m=(\\d+),t=(\\d+),p=\\d+\\$"));
    const QRegularExpressionMatch m = costs.match(stored);
    if (!m.hasMatch())
        return false;
    return m.captured(1).toULongLong() * 1024 < crypto_pwhash_MEMLIMIT_INTERACTIVE
           || m.captured(2).toULongLong() < crypto_pwhash_OPSLIMIT_INTERACTIVE;
}

QString fromOlderFile(const QString &stored)
{
    return isHash(stored) ? stored : hashed(stored);
}

} // namespace kvl::PasswordHash
