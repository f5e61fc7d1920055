// The bridge between the data file's dialect and the server's.
#include "ServerDialect.h"

#include <QRegularExpression>

namespace kvl::ServerDialect {

namespace {

// Every character from 0x80 up counts as a letter, so a non-ASCII name is read as one word;
// emitWord then quotes it.
bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c.unicode() >= 0x80;
}

bool isWordChar(QChar c)
{
    // Digits and '$' may continue a word but never start one.
    return isWordStart(c) || c.isDigit() || c == u'$';
}

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Inner double quotes are doubled: a"b becomes "a""b".
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Strips one surrounding pair of double quotes only; doubled quotes inside stay doubled.
QString bareName(QString name)
{
    if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"')
        name = name.mid(1, name.size() - 2);
    return name;
}

// The end of the quoted text or name that starts at `from` (its opening quote).
qsizetype endOfQuoted(const QString &s, qsizetype from)
{
    // A doubled quote is an escaped quote and does not end the text. For 'it''s' starting at 0 the
    // result is 7, one past the closing quote; an unclosed quote runs to the end of s.
    const QChar q = s[from];
    qsizetype i = from + 1;
    while (i < s.size()) {
        if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

// Reads one statement token by token from start to end, appending the server's wording to m_text
// and gathering parameters, spellings and flags in m_out; run() then applies the steps that need
// the whole statement (qualifiers after a top-level UNION's ORDER BY, RETURNING rowid). Nothing is
// reset between calls, so each Translator serves one run.
class Translator
{
public:
    // m_in only refers to `sql`, so the string must live as long as the Translator; a temporary
    // passed in lasts to the end of the full expression that calls run().
    explicit Translator(const QString &sql) : m_in(sql) {}

    // A statement inside a trigger's body: its rows go nowhere, so an INSERT returns none.
    Translated runInBody()
    {
        // Marking RETURNING as already present keeps run() from appending RETURNING rowid to an
        // INSERT in a trigger body.
        m_returning = true;
        return run();
    }

    Translated run()
    {
        qsizetype i = 0;
        while (i < m_in.size())
            i = emitOne(i);
        // Only the text from the ORDER onward is touched: ORDER BY t.name, "x y".n becomes ORDER
        // BY name, n.
        if (m_unionOrder >= 0) {
            // After a UNION the server sorts by the result's own columns, named without their tables.
            static const QRegularExpression qualifier(
                QStringLiteral("(?:\"[^\"]*\"|[\\w\\x{80}-\\x{ffff}]+)\\.(?=[\"\\w\\x{80}-\\x{ffff}])"));
            m_text = m_text.left(m_unionOrder) + m_text.mid(m_unionOrder).remove(qualifier);
        }
        // Trailing semicolons and spaces are chopped so the clause lands inside the statement:
        // INSERT INTO t VALUES (1); becomes INSERT INTO t VALUES (1) RETURNING rowid.
        if (m_out.insert && !m_returning) {
            while (m_text.endsWith(u';') || (!m_text.isEmpty() && m_text.back().isSpace()))
                m_text.chop(1);
            m_text += QStringLiteral(" RETURNING rowid");
        }
        m_out.sql = m_text.toUtf8();
        return m_out;
    }

private:
    // Unlike the look-ahead loops elsewhere, this one copies the skipped whitespace into the
    // output.
    qsizetype skipSpace(qsizetype i)
    {
        while (i < m_in.size() && m_in[i].isSpace())
            m_text += m_in[i++];
        return i;
    }

    // Empty when the character at i cannot be part of a word.
    QString wordAt(qsizetype i) const
    {
        qsizetype e = i;
        while (e < m_in.size() && isWordChar(m_in[e]))
            ++e;
        return m_in.mid(i, e - i);
    }

    // One token written in the server's words; returns where the next one starts.
    qsizetype emitOne(qsizetype i)
    {
        // The first matching case wins, so the order matters: x' must be tested before the general
        // word case, and :: before :name.
        const QChar c = m_in[i];
        if (c.isSpace()) {
            m_text += c;
            return i + 1;
        }
        // A line comment is copied up to, not including, its newline; the newline goes out as the
        // next whitespace token.
        if (c == u'-' && i + 1 < m_in.size() && m_in[i + 1] == u'-') {
            const qsizetype e = m_in.indexOf(u'\n', i);
            const qsizetype end = e < 0 ? m_in.size() : e;
            m_text += m_in.mid(i, end - i);
            return end;
        }
        // Text literals pass through unchanged, quotes doubled as they were.
        if (c == u'\'') {
            const qsizetype e = endOfQuoted(m_in, i);
            m_text += m_in.mid(i, e - i);
            return e;
        }
        // A blob literal becomes the server's hex bytes: X'0aff' becomes '\x0aff'::bytea; the
        // length leaves out the x and both quotes.
        if ((c == u'x' || c == u'X') && i + 1 < m_in.size() && m_in[i + 1] == u'\'') {
            const qsizetype e = endOfQuoted(m_in, i + 1);
            m_text += QStringLiteral("'\\x") + m_in.mid(i + 2, e - i - 3) + QStringLiteral("'::bytea");
            return e;
        }
        // Doubled quotes inside the name are undone before it is recorded; an ASCII name is
        // lowered so "Name" and a bare Name, which the server folds to lower case, reach the same
        // column.
        if (c == u'"') {
            const qsizetype e = endOfQuoted(m_in, i);
            const QString name = m_in.mid(i + 1, e - i - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            name2(name);
            m_text += quotedName(isAscii(name) ? name.toLower() : name);
            return e;
        }
        // Without this case, the second colon of x::text would be read as the named parameter
        // :text.
        if (c == u':' && i + 1 < m_in.size() && m_in[i + 1] == u':') {
            m_text += QStringLiteral("::");
            return i + 2;
        }
        // A named parameter :name becomes $n, the same n for every use of the same name.
        if (c == u':' && i + 1 < m_in.size() && isWordStart(m_in[i + 1])) {
            const QString name = wordAt(i + 1);
            parameter(name);
            return i + 1 + name.size();
        }
        // Example: after ?3 the list has three entries (padded with empty names) and ?3 is written
        // $3; a following plain ? appends a fourth and is written $4.
        if (c == u'?') {
            // ?NNN: the parameter of that number, as the file's engine numbers them; a plain ?
            // takes the number after the largest so far.
            qsizetype j = i + 1;
            while (j < m_in.size() && m_in[j].isDigit())
                ++j;
            const int number = j > i + 1 ? m_in.mid(i + 1, j - i - 1).toInt() : 0;
            if (number <= 0) {
                parameter(QString());
                return i + 1;
            }
            while (m_out.params.size() < number)
                m_out.params << QString();
            m_text += QLatin1Char('$') + QString::number(number);
            return j;
        }
        // m_previous is set only after emitWord, so while a word is written it still holds the
        // word before; for LIKE, GLOB and IS the tokens they consume are not seen here.
        if (isWordStart(c)) {
            const QString word = wordAt(i);
            const qsizetype next = emitWord(word, i + word.size());
            m_previous = word.toUpper();
            return next;
        }
        // The bracket itself is written by the common path below, which also clears m_previous;
        // only the derived flag is pushed here.
        if (c == u'(') {
            qsizetype j = i + 1;
            while (j < m_in.size() && m_in[j].isSpace())
                ++j;
            // A query in brackets that a FROM or JOIN reads from: the server wants it named.
            const bool derived = (m_previous == QLatin1String("FROM") || m_previous == QLatin1String("JOIN"))
                                 && wordAt(j).toUpper() == QLatin1String("SELECT");
            m_brackets.push_back(derived);
        } else if (c == u')' && !m_brackets.isEmpty()) {
            const bool derived = m_brackets.takeLast();
            m_text += c;
            m_previous.clear();
            if (derived && !aliasFollows(i + 1))
                m_text += QStringLiteral(" AS kvl_from_%1").arg(++m_derived);
            return i + 1;
        }
        m_previous.clear();
        m_text += c;
        return i + 1;
    }

    // Looks past spaces and one bare word or quoted name without writing anything.
    qsizetype skipName(qsizetype i) const
    {
        while (i < m_in.size() && m_in[i].isSpace())
            ++i;
        if (i < m_in.size() && m_in[i] == u'"')
            return endOfQuoted(m_in, i);
        return i + wordAt(i).size();
    }

    // True for CROSS JOIN, a possibly dotted table name, then ON within the next three words:
    // CROSS JOIN s AS x ON finds ON as the third word; a punctuation mark or the end before ON
    // gives false.
    bool crossJoinWithOn(qsizetype i) const
    {
        while (i < m_in.size() && m_in[i].isSpace())
            ++i;
        if (wordAt(i).toUpper() != QLatin1String("JOIN"))
            return false;
        i = skipName(i + 4);
        while (i < m_in.size() && m_in[i] == u'.')
            i = skipName(i + 1);
        for (int words = 0; words < 3; ++words) {
            while (i < m_in.size() && m_in[i].isSpace())
                ++i;
            const QString w = wordAt(i).toUpper();
            if (w == QLatin1String("ON"))
                return true;
            if (w.isEmpty())
                return false;
            i = skipName(i);
        }
        return false;
    }

    // A quoted name after the bracket is always an alias; a word is one unless it opens a clause,
    // so ) WHERE or ) JOIN keeps the generated name, while ), or the end gives false.
    bool aliasFollows(qsizetype i) const
    {
        while (i < m_in.size() && m_in[i].isSpace())
            ++i;
        if (i >= m_in.size() || !(isWordStart(m_in[i]) || m_in[i] == u'"'))
            return false;
        static const QStringList clauses = {
            QStringLiteral("WHERE"),   QStringLiteral("GROUP"),     QStringLiteral("ORDER"),  QStringLiteral("LIMIT"),
            QStringLiteral("UNION"),   QStringLiteral("JOIN"),      QStringLiteral("LEFT"),   QStringLiteral("RIGHT"),
            QStringLiteral("INNER"),   QStringLiteral("CROSS"),     QStringLiteral("ON"),     QStringLiteral("HAVING"),
            QStringLiteral("EXCEPT"),  QStringLiteral("INTERSECT"), QStringLiteral("OFFSET"), QStringLiteral("FULL"),
            QStringLiteral("NATURAL"), QStringLiteral("OUTER"),     QStringLiteral("WINDOW")};
        return m_in[i] == u'"' || !clauses.contains(wordAt(i).toUpper());
    }

    // Named parameters are compared case-sensitively and stored once, so :a, :b, :a gives $1, $2,
    // $1 with params [a, b]; an empty name never matches and always appends a new entry.
    void parameter(const QString &name)
    {
        int n = 0;
        if (!name.isEmpty())
            for (int k = 0; k < m_out.params.size(); ++k)
                if (m_out.params[k] == name) // as the file's engine: :a and :A are two
                    n = k + 1;
        if (n == 0) {
            m_out.params << name;
            n = int(m_out.params.size());
        }
        m_text += QLatin1Char('$') + QString::number(n);
    }

    // Keeps the spelling as written under its lower-case form for ASCII names, and notes whether
    // the statement names rowid in any case.
    void name2(const QString &name)
    {
        if (isAscii(name))
            m_out.spelling.insert(name.toLower(), name);
        if (name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
            m_out.namesRowid = true;
    }

    // ASCII words are judged upper-cased; only the first word of the statement can mark an INSERT,
    // so a SELECT that mentions INSERT later is not given RETURNING rowid.
    qsizetype emitWord(const QString &word, qsizetype next)
    {
        if (!isAscii(word)) {
            m_text += quotedName(word);
            return next;
        }
        const QString upper = word.toUpper();
        if (m_first.isEmpty())
            m_first = upper;
        if (upper == QLatin1String("INSERT") && m_first == upper)
            m_out.insert = true;
        if (upper == QLatin1String("RETURNING"))
            m_returning = true;
        // A UNION counts only outside brackets; the first ORDER after it records where in the
        // output the qualifiers start to be stripped.
        if (m_brackets.isEmpty() && upper == QLatin1String("UNION"))
            m_union = true;
        if (m_brackets.isEmpty() && m_union && upper == QLatin1String("ORDER"))
            m_unionOrder = m_text.size();
        if (upper == QLatin1String("LIKE"))
            return emitLike(next);
        // GLOB becomes a regular-expression match: name GLOB 'a*' becomes name ~ '^a.*$', the
        // spaces copied by skipSpace. A pattern that is not a text literal, such as a parameter,
        // is left for the next token unchanged.
        if (upper == QLatin1String("GLOB")) {
            m_text += QLatin1Char('~');
            qsizetype i = skipSpace(next);
            if (i < m_in.size() && m_in[i] == u'\'') {
                const qsizetype e = endOfQuoted(m_in, i);
                const QString glob = m_in.mid(i + 1, e - i - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                m_text += QLatin1Char('\'') + globToRegex(glob).replace(QLatin1Char('\''), QStringLiteral("''"))
                          + QLatin1Char('\'');
                return e;
            }
            return i;
        }
        if (upper == QLatin1String("IS"))
            return emitIs(next);
        if (upper == QLatin1String("CROSS") && crossJoinWithOn(next)) {
            // The file takes a CROSS JOIN with an ON as an inner join; the server wants it said.
            m_text += QStringLiteral("INNER");
            return next;
        }
        if (upper == QLatin1String("IFNULL")) {
            m_text += QStringLiteral("coalesce");
            return next;
        }
        // Examples: flag = TRUE becomes flag = 1, and flag IS TRUE after emitIs becomes flag IS
        // NOT DISTINCT FROM 1, while WHERE TRUE stays TRUE.
        if ((upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) && afterOperator()) {
            // The file's TRUE is the number 1, and its flags are numbers: compared with or set
            // to one, a number on the server too (a condition of its own, "WHERE TRUE", stays).
            m_text += upper == QLatin1String("TRUE") ? u'1' : u'0';
            return next;
        }
        // Any other ASCII word, keyword or name, is written as is, and its spelling recorded.
        name2(word);
        m_text += word;
        return next;
    }

    // The text so far ends with a comparison or an assignment: a value comes next.
    bool afterOperator() const
    {
        // The DISTINCT FROM test covers what emitIs writes; otherwise only the last non-space
        // character counts, so <>, != and >= qualify too.
        if (m_text.trimmed().endsWith(QLatin1String("DISTINCT FROM")))
            return true;
        for (qsizetype j = m_text.size() - 1; j >= 0; --j) {
            const QChar c = m_text[j];
            if (c.isSpace())
                continue;
            return c == u'=' || c == u'<' || c == u'>';
        }
        return false;
    }

    // The file's IS compares any two values, NULL equal to NULL; the server says so in more words.
    qsizetype emitIs(qsizetype next)
    {
        // Examples: a IS NULL and a IS NOT NULL write only IS and let the rest follow; a IS b
        // gives a IS NOT DISTINCT FROM b, and a IS NOT b gives a IS DISTINCT FROM b, returning
        // where b starts so that NOT is not written.
        auto wordAfter = [&](qsizetype from, qsizetype *at) {
            qsizetype j = from;
            while (j < m_in.size() && m_in[j].isSpace())
                ++j;
            *at = j;
            return wordAt(j).toUpper();
        };
        // TRUE and FALSE are the file's numbers 1 and 0 here too: a flag IS NOT FALSE when it
        // is 1 or NULL, as the file counts it (the flags hold nothing else).
        auto plain = [](const QString &w) { return w == QLatin1String("NULL") || w == QLatin1String("DISTINCT"); };
        qsizetype at = 0;
        const QString first = wordAfter(next, &at);
        if (first == QLatin1String("NOT")) {
            qsizetype after = 0;
            // The +3 steps past NOT to read the word after it.
            if (plain(wordAfter(at + 3, &after))) {
                m_text += QStringLiteral("IS");
                return next;
            }
            m_text += QStringLiteral("IS DISTINCT FROM ");
            return after;
        }
        if (plain(first)) {
            m_text += QStringLiteral("IS");
            return next;
        }
        m_text += QStringLiteral("IS NOT DISTINCT FROM ");
        return at;
    }

    // The file's LIKE ignores the case of ASCII letters and knows no escape character
    // unless one is named; the server's is told both.
    qsizetype emitLike(qsizetype next)
    {
        // Appending ESCAPE '' makes the backslash, the server's default escape, a plain character,
        // as it is in the file.
        m_text += QStringLiteral("ILIKE");
        qsizetype i = skipSpace(next);
        // The pattern: a text, a parameter, or a (qualified) name; anything else
        // (an expression in brackets, a function) is left as written.
        if (i >= m_in.size())
            return i;
        const QChar c = m_in[i];
        if (c != u'\'' && c != u'?' && c != u':' && c != u'"' && !isWordStart(c))
            return i;
        // The pattern's first token is written through emitOne, and then each dotted part, so
        // t.col or a parameter is translated as usual.
        i = emitOne(i);
        while (i + 1 < m_in.size() && m_in[i] == u'.' && (isWordStart(m_in[i + 1]) || m_in[i + 1] == u'"')) {
            m_text += u'.';
            i = emitOne(i + 1);
        }
        qsizetype j = i;
        while (j < m_in.size() && m_in[j].isSpace())
            ++j;
        // A bracket after the token means it was a function name, as in LIKE lower(x); the call is
        // left to the normal tokens and no ESCAPE is added.
        if (j < m_in.size() && m_in[j] == u'(')
            return i;
        if (wordAt(j).compare(QLatin1String("ESCAPE"), Qt::CaseInsensitive) != 0)
            m_text += QStringLiteral(" ESCAPE ''");
        return i;
    }

    const QString &m_in;
    QString m_text;
    QString m_first;
    QString m_previous;     // the word just before, upper case; empty after any other token
    QList<bool> m_brackets; // per open bracket: a query a FROM or JOIN reads from
    // Counter behind the kvl_from_N names, per statement.
    int m_derived = 0;
    bool m_returning = false;
    bool m_union = false;        // a UNION outside any bracket
    qsizetype m_unionOrder = -1; // where the ORDER BY of such a union starts in m_text
    Translated m_out;
};

// What a PRAGMA asks or sets, in statements the server's support answers.
Translated pragma(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*PRAGMA\\s+(\\w+)\\s*(?:=\\s*([^;]*?)|\\(([^)]*)\\))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return Translator(QStringLiteral("SELECT 0 WHERE false")).run();
    const QString name = m.captured(1).toLower();
    const QString setTo = m.captured(2).trimmed();
    QString arg = m.captured(3).trimmed();
    // table_info('t') and table_info("t") both give t, whose single quotes are then doubled into
    // the literal.
    if (arg.size() >= 2 && (arg.front() == u'"' || arg.front() == u'\''))
        arg = arg.mid(1, arg.size() - 2);
    QString server;
    if (name == QLatin1String("user_version"))
        server = setTo.isEmpty() ? QStringLiteral("SELECT kvl_layout_version() AS user_version")
                                 : QStringLiteral("SELECT kvl_set_layout_version(%1)").arg(setTo.toLongLong());
    else if (name == QLatin1String("table_info"))
        server = QStringLiteral("SELECT * FROM pragma_table_info('%1')").arg(arg.replace(u'\'', QStringLiteral("''")));
    else if (name == QLatin1String("integrity_check") || name == QLatin1String("quick_check"))
        server = QStringLiteral("SELECT 'ok' AS %1").arg(name);
    else if (!setTo.isEmpty() || !m.captured(3).isEmpty())
        server = QStringLiteral("SELECT 0 WHERE false"); // the server keeps its own settings
    else
        server = QStringLiteral("SELECT 0 AS %1").arg(name);
    Translated t = Translator(server).run();
    t.spelling.insert(name, name);
    return t;
}

} // namespace

// Translates a glob into an anchored regular expression: a?[0-9]*.txt becomes ^a.[0-9].*\.txt$. A
// [ without a closing ] is a literal bracket; the characters inside a set are copied without
// escaping.
QString globToRegex(const QString &glob)
{
    QString re = QStringLiteral("^");
    for (qsizetype i = 0; i < glob.size(); ++i) {
        const QChar c = glob[i];
        if (c == u'*') {
            re += QStringLiteral(".*");
        } else if (c == u'?') {
            re += u'.';
        } else if (c == u'[') {
            const qsizetype e = glob.indexOf(u']', i + 1);
            if (e < 0) {
                re += QStringLiteral("\\[");
                continue;
            }
            QString set = glob.mid(i + 1, e - i - 1);
            if (set.startsWith(u'^'))
                set.replace(0, 1, QStringLiteral("^"));
            re += u'[' + set + u']';
            i = e;
        } else if (QStringLiteral("\\.^$|()+{}").contains(c)) {
            re += u'\\' + QString(c);
        } else {
            re += c;
        }
    }
    return re + u'$';
}

Translated translate(const QString &sql)
{
    const QString head = sql.trimmed().left(16).toUpper();
    if (head.startsWith(QLatin1String("PRAGMA")))
        return pragma(sql);
    // A trigger of the server goes with the function it runs.
    static const QRegularExpression dropTrigger(
        QStringLiteral("^\\s*DROP\\s+TRIGGER\\s+(IF\\s+EXISTS\\s+)?(\"[^\"]+\"|\\S+?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // Dropping the function with CASCADE also drops the server trigger that runs it; the quoted
    // function name then goes through the Translator, which lowers its ASCII letters as
    // triggerStatements does, so both name the same function.
    if (const QRegularExpressionMatch m = dropTrigger.match(sql); m.hasMatch())
        return Translator(QStringLiteral("DROP FUNCTION %1%2() CASCADE")
                              .arg(m.captured(1).isEmpty() ? QString() : QStringLiteral("IF EXISTS "),
                                   quotedName(QStringLiteral("kvl_trigger_") + bareName(m.captured(2)))))
            .run();
    if (head.startsWith(QLatin1String("VACUUM"))) {
        Translated t;
        t.refused = true;
        t.refusal = QStringLiteral("服务器上的数据库由服务器自己整理，不能在这里压缩或复制成文件。");
        return t;
    }
    return Translator(sql).run();
}

namespace {

// Where the bracket opened just before `from` closes, texts and names skipped.
qsizetype closingBracket(const QString &s, qsizetype from)
{
    // Depth starts at one for the bracket just before `from`; brackets inside texts and quoted
    // names do not count, and an unclosed bracket gives s.size().
    int depth = 1;
    qsizetype i = from;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            i = endOfQuoted(s, i);
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0)
            return i;
        ++i;
    }
    return s.size();
}

// A text literal with its single quotes doubled.
QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString serverText(const QString &sql)
{
    return QString::fromUtf8(Translator(sql).run().sql);
}

// Translated as a trigger-body statement, so an INSERT gets no RETURNING rowid.
QString serverBodyText(const QString &sql)
{
    return QString::fromUtf8(Translator(sql).runInBody().sql);
}

// A name that keeps its spelling only in a note: one with capital ASCII letters.
bool foldsOnServer(const QString &name)
{
    return isAscii(name) && name != name.toLower();
}

QStringList tableStatements(QString sql, const QStringList &columns)
{
    // CONSTRAINT "{B}rule{E}" CHECK (x > 0) becomes CHECK (kvl_rule((x > 0), 'rule')), so a
    // failing row raises the message kvl_rule builds around the rule's name. Each search restarts
    // where the last match began, since the text has changed from there on.
    static const QRegularExpression named(QStringLiteral("CONSTRAINT\\s+\"\\{B\\}(.*?)\\{E\\}\"\\s+CHECK\\s*\\("),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (QRegularExpressionMatch m = named.match(sql); m.hasMatch(); m = named.match(sql, m.capturedStart())) {
        const qsizetype close = closingBracket(sql, m.capturedEnd());
        const QString expr = sql.mid(m.capturedEnd(), close - m.capturedEnd());
        sql.replace(m.capturedStart(), close + 1 - m.capturedStart(),
                    QStringLiteral("CHECK (kvl_rule((%1), %2))").arg(expr, literal(m.captured(1))));
    }
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"[^\"]+\"|\\S+?)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch h = head.match(sql);
    // A statement that does not start as CREATE TABLE name ( is only translated.
    if (!h.hasMatch())
        return {serverText(sql)};
    const QString table = bareName(h.captured(1));
    // The file's rowid: the integer key itself, or a number of the row's own.
    static const QRegularExpression key(QStringLiteral("[(,]\\s*(\"[^\"]+\"|[^\\s,(]+)\\s+INTEGER\\s+PRIMARY\\s+KEY"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The first column declared INTEGER PRIMARY KEY becomes the rowid's source. CREATE TABLE t (id
    // INTEGER PRIMARY KEY, n TEXT) becomes CREATE TABLE t (rowid bigint GENERATED ALWAYS AS (id)
    // STORED, id bigint PRIMARY KEY, n text COLLATE ucs_basic); without such a key rowid is an
    // identity column of its own.
    const QRegularExpressionMatch k = key.match(sql);
    const QString rowid = k.hasMatch()
                              ? QStringLiteral("rowid bigint GENERATED ALWAYS AS (%1) STORED, ").arg(k.captured(1))
                              : QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY UNIQUE, ");
    sql.insert(h.capturedEnd(), rowid);
    const struct
    {
        const char *from, *to;
    } types[] = {
        {"\\bINTEGER\\s+PRIMARY\\s+KEY\\s+AUTOINCREMENT\\b", "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
        {"\\bINTEGER\\b", "bigint"},
        // Texts sort and match as in the file, by their characters' codes, the case of
        // ASCII letters alone ignored by LIKE, whatever the database's own locale.
        {"\\bTEXT\\b", "text COLLATE ucs_basic"},
        {"\\bBLOB\\b", "bytea"},
        {"\\bREAL\\b", "double precision"},
        {"\\)\\s*STRICT\\s*;?\\s*$", ")"},
    };
    // The AUTOINCREMENT form must come before bare INTEGER, which would otherwise take its word
    // first; the patterns are case-sensitive, so only type names in capitals are replaced.
    for (const auto &t : types)
        sql.replace(QRegularExpression(QString::fromLatin1(t.from)), QString::fromLatin1(t.to));
    // The CREATE comes first, then a COMMENT for the table and for each listed column whose name
    // folds.
    QStringList out{serverText(sql)};
    const QString server = serverText(table);
    if (foldsOnServer(table))
        out << QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(server, literal(table));
    for (const QString &c : columns)
        if (foldsOnServer(c))
            out << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(server, serverText(c), literal(c));
    return out;
}

// A trigger of the file as a function and a trigger of the server's.
QStringList triggerStatements(const QString &sql)
{
    // Captures the trigger's name, timing, event (with the columns of an UPDATE OF), table, an
    // optional WHEN condition and the body up to the last END.
    static const QRegularExpression re(
        QStringLiteral(
            "^\\s*CREATE\\s+TRIGGER\\s+(\\S+)\\s+(BEFORE|AFTER)\\s+(INSERT|DELETE|UPDATE(?:\\s+OF\\s+(.+?))?)"
            "\\s+ON\\s+(\\S+)\\s+(?:FOR\\s+EACH\\s+ROW\\s+)?(?:WHEN\\s+(.+?)\\s+)?BEGIN\\s+(.*)\\bEND\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return {serverText(sql)};
    const QString name = m.captured(1), timing = m.captured(2).toUpper(), table = m.captured(5);
    // UPDATE OF a, b yields UPDATE here; the columns are added back to the events below.
    const QString event = m.captured(3).section(QLatin1Char(' '), 0, 0).toUpper();
    const QString when = m.captured(6);
    QString body = m.captured(7);
    static const QRegularExpression raise(
        QStringLiteral("SELECT\\s+RAISE\\s*\\(\\s*(?:ABORT|FAIL|ROLLBACK)\\s*,\\s*('(?:[^']|'')*')\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    // SELECT RAISE(ABORT, 'msg') in the body becomes RAISE EXCEPTION USING MESSAGE = 'msg',
    // keeping the message literal as written.
    body.replace(raise, QStringLiteral("RAISE EXCEPTION USING MESSAGE = \\1"));
    QString action = serverBodyText(body).trimmed();
    // Each statement of the function's body needs a terminator, including the last.
    if (!action.endsWith(u';'))
        action += u';';
    // In brackets: the function's IF takes the first THEN outside brackets as its own,
    // and a CASE in the condition has one.
    if (!when.isEmpty())
        action = QStringLiteral("IF (%1) THEN %2 END IF;").arg(serverText(when), action);
    // An AFTER trigger's result is ignored; a BEFORE trigger returns the row to keep going, OLD
    // for a DELETE, where NEW is null, and NEW otherwise.
    const QString result = timing == QLatin1String("AFTER")   ? QStringLiteral("NULL")
                           : event == QLatin1String("DELETE") ? QStringLiteral("OLD")
                                                              : QStringLiteral("NEW");
    const QString function = quotedName(QStringLiteral("kvl_trigger_") + bareName(name));
    QString events = event;
    if (!m.captured(4).isEmpty())
        events += QStringLiteral(" OF ") + serverText(m.captured(4));
    // Two statements, the function first since the trigger names it; the function's name and the
    // trigger's both go through serverText, so their case folds as in translate().
    return {
        QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $kvl$ BEGIN %2 RETURN %3; END $kvl$")
            .arg(serverText(function), action, result),
        QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4 FOR EACH ROW EXECUTE FUNCTION %5()")
            .arg(serverText(quotedName(bareName(name))), timing, events, serverText(table), serverText(function))};
}

} // namespace

QStringList layoutStatements(const QString &sql, const QStringList &columns)
{
    // simplified() lets CREATE   TABLE with any run of spaces match.
    const QString head = sql.trimmed().left(24).toUpper().simplified();
    if (head.startsWith(QLatin1String("CREATE TABLE")))
        return tableStatements(sql, columns);
    if (head.startsWith(QLatin1String("CREATE TRIGGER")))
        return triggerStatements(sql);
    return {serverText(sql)};
}

// Cuts a script at semicolons outside texts, quoted names and dollar-quoted bodies, trimming each
// statement and dropping empty ones. A $ that does not begin a tag, as in $1, is an ordinary
// character; a tag never closed takes the rest of the script.
QStringList splitScript(const QString &sql)
{
    QStringList out;
    QString current;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype e = endOfQuoted(sql, i);
            current += sql.mid(i, e - i);
            i = e;
            continue;
        }
        if (c == u'$') {
            // A body in dollar quotes (the server's functions) runs to its closing tag.
            static const QRegularExpression tag(QStringLiteral("\\$[A-Za-z_]*\\$"));
            const QRegularExpressionMatch m =
                tag.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                const qsizetype close = sql.indexOf(m.captured(), m.capturedEnd());
                const qsizetype end = close < 0 ? sql.size() : close + m.capturedLength();
                current += sql.mid(i, end - i);
                i = end;
                continue;
            }
        }
        if (c == u';') {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
        ++i;
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString supportSql()
{
    // kvl_share floors the product over the divisor: for (-7, 1, 2) div gives -3, the remainder is
    // not zero and the signs differ, so the result is -4; a zero divisor gives NULL. The $f$
    // bodies hold semicolons that splitScript keeps inside one statement.
    return QStringLiteral(R"SQL(
CREATE TABLE kvl_layout (rowid bigint GENERATED BY DEFAULT AS IDENTITY, version bigint NOT NULL);
INSERT INTO kvl_layout (version) VALUES (0);
CREATE FUNCTION kvl_layout_version() RETURNS bigint LANGUAGE sql STABLE AS 'SELECT version FROM kvl_layout';
CREATE FUNCTION kvl_set_layout_version(v bigint) RETURNS bigint LANGUAGE sql AS
  'UPDATE kvl_layout SET version = v RETURNING version';
CREATE FUNCTION iif(boolean, anycompatible, anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE
  AS 'SELECT CASE WHEN $1 THEN $2 ELSE $3 END';
CREATE FUNCTION iif(bigint, anycompatible, anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE
  AS 'SELECT CASE WHEN $1 <> 0 THEN $2 ELSE $3 END';
CREATE FUNCTION kvl_concat_step(acc text, v anyelement, sep text) RETURNS text LANGUAGE sql IMMUTABLE
  AS 'SELECT CASE WHEN v IS NULL THEN acc WHEN acc IS NULL THEN v::text ELSE acc || sep || v::text END';
CREATE FUNCTION kvl_concat_step(acc text, v anyelement) RETURNS text LANGUAGE sql IMMUTABLE
  AS 'SELECT kvl_concat_step(acc, v, '','')';
CREATE AGGREGATE group_concat(anyelement, text) (SFUNC = kvl_concat_step, STYPE = text);
CREATE AGGREGATE group_concat(anyelement) (SFUNC = kvl_concat_step, STYPE = text);
CREATE AGGREGATE total(double precision) (SFUNC = float8pl, STYPE = double precision, INITCOND = '0');
CREATE FUNCTION max(anycompatible, anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE
  AS 'SELECT greatest($1, $2)';
CREATE FUNCTION min(anycompatible, anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE
  AS 'SELECT least($1, $2)';
CREATE FUNCTION kvl_share(numeric, numeric, numeric) RETURNS bigint LANGUAGE sql IMMUTABLE
  AS 'SELECT CASE WHEN $3 = 0 THEN NULL ELSE (div($1 * $2, $3) - CASE WHEN mod($1 * $2, $3) <> 0
      AND ($1 * $2 < 0) <> ($3 < 0) THEN 1 ELSE 0 END)::bigint END';
CREATE FUNCTION julianday(text) RETURNS double precision LANGUAGE sql IMMUTABLE
  AS 'SELECT extract(epoch FROM $1::timestamp)::double precision / 86400 + 2440587.5';
CREATE FUNCTION kvl_rule(ok boolean, message text) RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF NOT ok THEN
    RAISE EXCEPTION USING ERRCODE = 'check_violation', MESSAGE = 'CHECK constraint failed: {B}' || message || '{E}';
  END IF;
  RETURN true;
END $f$;
CREATE FUNCTION pragma_table_info(t text)
  RETURNS TABLE (cid bigint, name text, type text, "notnull" bigint, dflt_value text, pk bigint)
  LANGUAGE sql STABLE AS $f$
  SELECT (row_number() OVER (ORDER BY a.attnum) - 1)::bigint,
         coalesce(col_description(c.oid, a.attnum), a.attname)::text,
         CASE a.atttypid WHEN 20 THEN 'INTEGER' WHEN 25 THEN 'TEXT' WHEN 17 THEN 'BLOB'
                         ELSE upper(format_type(a.atttypid, a.atttypmod)) END,
         a.attnotnull::int::bigint, regexp_replace(pg_get_expr(d.adbin, d.adrelid), '::[a-z ]+$', ''),
         coalesce((SELECT k.n FROM pg_index i, unnest(i.indkey::int2[]) WITH ORDINALITY AS k(att, n)
                   WHERE i.indrelid = c.oid AND i.indisprimary AND k.att = a.attnum), 0)::bigint
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema()
  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'rowid'
  LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum
  WHERE c.relkind = 'r' AND (c.relname = lower(t) OR c.relname = t OR obj_description(c.oid, 'pg_class') = t)
  ORDER BY a.attnum
$f$;
CREATE VIEW sqlite_master AS
  SELECT 'table'::text AS type, coalesce(obj_description(c.oid, 'pg_class'), c.relname)::text AS name,
         coalesce(obj_description(c.oid, 'pg_class'), c.relname)::text AS tbl_name, ''::text AS sql
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
  WHERE n.nspname = current_schema() AND c.relkind = 'r' AND c.relname NOT LIKE 'kvl\_%';
)SQL");
}

} // namespace kvl::ServerDialect
