// A small recursive-descent parser and evaluator for report expressions.
#include "ReportExpression.h"

#include "ChineseAmount.h"
#include "ReportFormatter.h"

namespace kvl {

namespace {

using Node = ReportExpression::Node;
using NodePtr = ReportExpression::NodePtr;

struct Token
{
    // Quoted comes from double quotes and names a field, link or variable; String comes from
    // single quotes and is a text literal. Both keep their text without the quotes. End also marks
    // the state after an error.
    enum Kind { End, Ident, Quoted, String, Number, Op };
    Kind kind = End;
    QString text;
};

bool isIdentChar(QChar c)
{
    // Names are built from letters, digits, '_' and '#', so a '#' may appear anywhere inside a
    // name.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

class Parser
{
public:
    // Reads the first token at once, so every parse method starts with m_tok holding the next
    // token not yet consumed.
    explicit Parser(const QString &text) : m_text(text) { advance(); }

    // Comparisons do not chain, so in a < b < c the second '<' is left over and reported as extra
    // content.
    NodePtr parseAll()
    {
        NodePtr n = parseOr();
        if (m_tok.kind != Token::End)
            fail(QStringLiteral("多余的内容：%1").arg(m_tok.text));
        return n;
    }
    const QString &error() const { return m_error; }

private:
    // Only the first error is kept. Forcing the token to End makes every loop and check further up
    // stop without consuming anything more.
    void fail(const QString &why)
    {
        if (m_error.isEmpty())
            m_error = why;
        m_tok = Token();
    }

    void advance()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        m_tok = Token();
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text[m_pos];
        // Only the same quote kind closes the token, so the other kind may appear inside it
        // unescaped.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString s;
            ++m_pos;
            bool closed = false;
            while (m_pos < m_text.size()) {
                if (m_text[m_pos] == c) {
                    // A doubled quote stands for the quote itself.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == c) {
                        s += c;
                        // Both characters are skipped, so 'it''s' reads as it's.
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    closed = true;
                    break;
                }
                s += m_text[m_pos++];
            }
            // Running off the end without a closing quote is an error, rather than a token holding
            // the rest of the text.
            if (!closed) {
                fail(QStringLiteral("引号没有结束"));
                return;
            }
            m_tok.kind = c == QLatin1Char('"') ? Token::Quoted : Token::String;
            m_tok.text = s;
            return;
        }
        // A number starts with a digit, or with a dot followed by a digit. So .5 is a number,
        // while a lone dot is the operator used in link.field.
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit())) {
            const int start = m_pos;
            // Digits and dots are taken greedily. Whether the text holds a dot decides later
            // between an integer and a money literal.
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
                ++m_pos;
            m_tok.kind = Token::Number;
            m_tok.text = m_text.mid(start, m_pos - start);
            return;
        }
        if (isIdentChar(c)) {
            const int start = m_pos;
            while (m_pos < m_text.size() && isIdentChar(m_text[m_pos]))
                ++m_pos;
            m_tok.kind = Token::Ident;
            m_tok.text = m_text.mid(start, m_pos - start);
            return;
        }
        // Only these three pairs are two-character operators. Any other character becomes a
        // one-character Op token, and the grammar rejects it if no rule uses it.
        static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        const QString two = m_text.mid(m_pos, 2);
        m_tok.kind = Token::Op;
        if (twoChar.contains(two)) {
            m_tok.text = two;
            m_pos += 2;
        } else {
            m_tok.text = QString(c);
            ++m_pos;
        }
    }

    bool isOp(const char *op) const { return m_tok.kind == Token::Op && m_tok.text == QLatin1String(op); }
    // Keywords are plain identifiers compared without case, so AND, And and and all match.
    bool isWord(const char *w) const
    {
        return m_tok.kind == Token::Ident && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    // On a missing operator the error is recorded and the current token is left unconsumed.
    void expectOp(const char *op)
    {
        if (!isOp(op))
            fail(QStringLiteral("缺少“%1”").arg(QLatin1String(op)));
        else
            advance();
    }

    static NodePtr make(Node::Kind kind, const QString &name, QList<NodePtr> args = {})
    {
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->name = name;
        n->args = std::move(args);
        return n;
    }

    // Precedence from loosest to tightest follows the call chain: or, and, not, comparison, + and
    // -, * and /, unary minus, then primaries. Each loop builds left-associative trees, so a - b -
    // c becomes (a - b) - c.
    NodePtr parseOr()
    {
        NodePtr l = parseAnd();
        while (isWord("or")) {
            advance();
            l = make(Node::Binary, QStringLiteral("or"), {l, parseAnd()});
        }
        return l;
    }
    NodePtr parseAnd()
    {
        NodePtr l = parseNot();
        while (isWord("and")) {
            advance();
            l = make(Node::Binary, QStringLiteral("and"), {l, parseNot()});
        }
        return l;
    }
    NodePtr parseNot()
    {
        // not applies to a whole comparison, so not a = b means not (a = b). It may repeat, as in
        // not not x.
        if (isWord("not")) {
            advance();
            return make(Node::Unary, QStringLiteral("not"), {parseNot()});
        }
        return parseCompare();
    }
    NodePtr parseCompare()
    {
        NodePtr l = parseAdd();
        static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                        QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        // An if rather than a loop: at most one comparison per level, so chaining comparisons
        // needs brackets.
        if (m_tok.kind == Token::Op && ops.contains(m_tok.text)) {
            const QString op = m_tok.text;
            advance();
            l = make(Node::Binary, op, {l, parseAdd()});
        }
        return l;
    }
    NodePtr parseAdd()
    {
        NodePtr l = parseMul();
        while (isOp("+") || isOp("-")) {
            const QString op = m_tok.text;
            advance();
            l = make(Node::Binary, op, {l, parseMul()});
        }
        return l;
    }
    NodePtr parseMul()
    {
        NodePtr l = parseUnary();
        while (isOp("*") || isOp("/")) {
            const QString op = m_tok.text;
            advance();
            l = make(Node::Binary, op, {l, parseUnary()});
        }
        return l;
    }
    NodePtr parseUnary()
    {
        // Unary minus binds tighter than * and /, so -a * b is (-a) * b. A negative literal such
        // as -3 is this node over the positive literal 3.
        if (isOp("-")) {
            advance();
            return make(Node::Unary, QStringLiteral("-"), {parseUnary()});
        }
        return parsePrimary();
    }
    NodePtr parsePrimary()
    {
        // Round and square brackets both group, but the closer must match the opener, so [a)
        // fails.
        if (isOp("(") || isOp("[")) {
            const char *close = isOp("(") ? ")" : "]";
            advance();
            NodePtr n = parseOr();
            expectOp(close);
            return n;
        }
        if (m_tok.kind == Token::Number) {
            auto n = std::make_shared<Node>();
            n->kind = Node::Literal;
            const QString t = m_tok.text;
            // For 12.5 the fraction is padded to 5000 and added to the whole 12. For 0.12345 only
            // 1234 is kept, because digits past the fourth are dropped. If the whole part cannot
            // be represented, the literal becomes a null value rather than an error.
            if (t.contains(QLatin1Char('.'))) {
                // Decimal literals are exact money so sums and comparisons stay exact.
                const qsizetype dot = t.indexOf(QLatin1Char('.'));
                const QString frac = t.mid(dot + 1).leftJustified(4, QLatin1Char('0')).left(4);
                const std::optional<Money> whole = Money::fromWhole(t.left(dot).toLongLong());
                const std::optional<Money> exact = whole ? *whole + Money::fromUnits(frac.toLongLong()) : std::nullopt;
                n->literal = exact ? Value::money(*exact) : Value();
            } else {
                n->literal = Value::integer(t.toLongLong());
            }
            advance();
            return n;
        }
        if (m_tok.kind == Token::String) {
            auto n = std::make_shared<Node>();
            n->kind = Node::Literal;
            n->literal = Value(m_tok.text);
            advance();
            return n;
        }
        if (m_tok.kind == Token::Ident || m_tok.kind == Token::Quoted) {
            const QString name = m_tok.text;
            const bool quoted = m_tok.kind == Token::Quoted;
            advance();
            // Unquoted true and false, in any case, are boolean literals. Quoted, "true" is an
            // ordinary name.
            if (!quoted && (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                            || name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) {
                auto n = std::make_shared<Node>();
                n->kind = Node::Literal;
                n->literal = Value::boolean(name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
                return n;
            }
            // A dot after a name makes a field reference. The first name is the link and the next
            // token is the field, which may be quoted.
            if (isOp(".")) {
                advance();
                if (m_tok.kind != Token::Ident && m_tok.kind != Token::Quoted) {
                    fail(QStringLiteral("“%1.”后缺少字段名").arg(name));
                    return nullptr;
                }
                auto n = std::make_shared<Node>();
                n->kind = Node::Field;
                n->link = name;
                n->name = m_tok.text;
                advance();
                return n;
            }
            // Only an unquoted name followed by '(' is a call. Its arguments are full
            // comma-separated expressions, and there may be none, as in F().
            if (!quoted && isOp("(")) {
                advance();
                QList<NodePtr> args;
                if (!isOp(")")) {
                    args << parseOr();
                    while (isOp(",")) {
                        advance();
                        args << parseOr();
                    }
                }
                expectOp(")");
                // Upper-casing here lets evaluate match sum, Sum and SUM alike. An unknown
                // function name is not a parse error.
                return make(Node::Call, name.toUpper(), args);
            }
            // Any other name is looked up through the context at evaluation time.
            return make(Node::Name, name);
        }
        // The message tells text that ended too early apart from an unexpected token.
        fail(m_tok.kind == Token::End ? QStringLiteral("表达式不完整") : QStringLiteral("无法识别“%1”").arg(m_tok.text));
        return nullptr;
    }

    QString m_text;
    int m_pos = 0;
    Token m_tok;
    QString m_error;
};

// Booleans count as numbers, so they take part in arithmetic and in numeric comparison.
bool isNumeric(const Value &v)
{
    switch (v.type()) {
    case ValueType::Integer:
    case ValueType::Money:
    case ValueType::Float:
    case ValueType::Boolean:
        return true;
    default:
        return false;
    }
}

// The common type of two numbers: float beats money beats integer.
ValueType numericType(const Value &a, const Value &b)
{
    if (a.type() == ValueType::Float || b.type() == ValueType::Float)
        return ValueType::Float;
    if (a.type() == ValueType::Money || b.type() == ValueType::Money)
        return ValueType::Money;
    return ValueType::Integer;
}

// Returns a negative number, zero or a positive number, as a three-way comparison.
int compareValues(const Value &a, const Value &b)
{
    // A missing text equals the empty text, so [RmSfk."结帐单号"] <> '' asks "is there one".
    if (a.isNull() && b.type() == ValueType::Text)
        return b.toString().isEmpty() ? 0 : -1;
    if (b.isNull() && a.type() == ValueType::Text)
        return a.toString().isEmpty() ? 0 : 1;
    // Two nulls are equal, and a null sorts before any non-text value.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Without a float, both sides are turned into moneyUnits and compared as whole numbers, so no
    // rounding through double enters. Doubles are compared only when a float is involved.
    if (isNumeric(a) && isNumeric(b)) {
        switch (numericType(a, b)) {
        case ValueType::Float: {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        default: {
            const qint64 x = a.moneyUnits(), y = b.moneyUnits();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        }
    }
    if (a.type() == ValueType::DateTime && b.type() == ValueType::DateTime) {
        const qint64 x = a.dateTimeSecs(), y = b.dateTimeSecs();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Everything else, such as text against a number, falls back to a case-sensitive comparison of
    // the text forms.
    return QString::compare(a.toString(), b.toString());
}

// Applies +, -, * or /. Every failure yields a null Value rather than an error, and that null then
// counts as 0 in any further arithmetic.
Value arithmetic(const QString &op, const Value &a, const Value &b)
{
    // + with text on either side concatenates the text forms. The other operators on text fall
    // through to a null result.
    if (op == QLatin1String("+") && (a.type() == ValueType::Text || b.type() == ValueType::Text))
        return Value(a.toString() + b.toString());
    // A missing value counts as nothing, so a sum over an absent field stays a number.
    const Value x = a.isNull() ? Value::integer(0) : a;
    const Value y = b.isNull() ? Value::integer(0) : b;
    if (!isNumeric(x) || !isNumeric(y))
        return Value();
    const ValueType t = numericType(x, y);
    // Division always yields a float, even for integers: 7 / 2 gives 3.5. A divisor of 0 gives
    // null.
    if (op == QLatin1String("/")) {
        if (y.toDouble() == 0)
            return Value();
        return Value::real(x.toDouble() / y.toDouble());
    }
    if (t == ValueType::Float) {
        const double p = x.toDouble(), q = y.toDouble();
        return Value::real(op == QLatin1String("+") ? p + q : op == QLatin1String("-") ? p - q : p * q);
    }
    // Exact arithmetic that leaves the int64 range has no value, as a division by nothing.
    if (t == ValueType::Integer) {
        // The checked builtins report overflow, so 9223372036854775807 + 1 gives null instead of
        // wrapping around.
        const qint64 p = x.toInt(), q = y.toInt();
        qint64 r = 0;
        const bool lost = op == QLatin1String("+")   ? __builtin_add_overflow(p, q, &r)
                          : op == QLatin1String("-") ? __builtin_sub_overflow(p, q, &r)
                                                     : __builtin_mul_overflow(p, q, &r);
        return lost ? Value() : Value::integer(r);
    }
    // Money goes through the Money type's optional-returning operations, and an empty result
    // becomes null. Money times money uses times.
    const std::optional<Money> p = x.toMoney(), q = y.toMoney();
    if (!p || !q)
        return Value();
    const std::optional<Money> r = op == QLatin1String("+")   ? *p + *q
                                   : op == QLatin1String("-") ? *p - *q
                                                              : p->times(*q);
    return r ? Value::money(*r) : Value();
}

// Collects only the outermost SUM and COUNT calls, so SUM(a) + COUNT(b) yields two nodes. evaluate
// later hands these same node pointers to ctx.aggregate, so they must come from this expression's
// own tree.
void collectAggregates(const Node &n, QList<const Node *> &out)
{
    if (n.kind == Node::Call && (n.name == QLatin1String("SUM") || n.name == QLatin1String("COUNT"))) {
        out << &n;
        return; // an aggregate inside an aggregate is not summed twice
    }
    for (const NodePtr &a : n.args)
        if (a)
            collectAggregates(*a, out);
}

// Gathers each distinct link used by a field reference, in first-seen order: A.x + B.y + A.z gives
// A, B.
void collectLinks(const Node &n, QStringList &out)
{
    if (n.kind == Node::Field && !out.contains(n.link))
        out << n.link;
    for (const NodePtr &a : n.args)
        if (a)
            collectLinks(*a, out);
}

} // namespace

// The source text is kept even when parsing fails. On failure the root stays empty and the first
// error is stored, so evaluate returns null.
ReportExpression ReportExpression::parse(const QString &text)
{
    ReportExpression e;
    e.m_text = text;
    Parser p(text);
    NodePtr root = p.parseAll();
    if (p.error().isEmpty() && root)
        e.m_root = root;
    else
        e.m_error = p.error();
    return e;
}

Value ReportExpression::evaluate(const ReportExpressionContext &ctx) const
{
    return m_root ? evaluate(*m_root, ctx) : Value();
}

Value ReportExpression::evaluate(const Node &n, const ReportExpressionContext &ctx)
{
    // arg yields null for an absent argument, so IIF(c, x) gives null when c is false.
    auto arg = [&](int i) { return i < n.args.size() && n.args[i] ? evaluate(*n.args[i], ctx) : Value(); };
    switch (n.kind) {
    case Node::Literal:
        return n.literal;
    case Node::Field:
        return ctx.field(n.link, n.name);
    case Node::Name:
        return ctx.name(n.name);
    case Node::Unary: {
        const Value v = arg(0);
        if (n.name == QLatin1String("not"))
            return Value::boolean(!v.toBool());
        // Negation is computed as 0 - v, so the minus of a missing value is 0 and the minus of
        // text is null.
        return arithmetic(QStringLiteral("-"), Value::integer(0), v);
    }
    case Node::Binary: {
        // The right side of and/or is evaluated only when needed, through the C++ short-circuit.
        if (n.name == QLatin1String("and"))
            return Value::boolean(arg(0).toBool() && arg(1).toBool());
        if (n.name == QLatin1String("or"))
            return Value::boolean(arg(0).toBool() || arg(1).toBool());
        const Value a = arg(0), b = arg(1);
        const QString &op = n.name;
        if (op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("*") || op == QLatin1String("/"))
            return arithmetic(op, a, b);
        const int c = compareValues(a, b);
        if (op == QLatin1String("="))
            return Value::boolean(c == 0);
        if (op == QLatin1String("<>"))
            return Value::boolean(c != 0);
        if (op == QLatin1String("<"))
            return Value::boolean(c < 0);
        if (op == QLatin1String(">"))
            return Value::boolean(c > 0);
        if (op == QLatin1String("<="))
            return Value::boolean(c <= 0);
        // The parser only creates the six comparison operators, so the remaining case here is >=.
        return Value::boolean(c >= 0);
    }
    case Node::Call: {
        if (n.name == QLatin1String("SUM") || n.name == QLatin1String("COUNT"))
            return ctx.aggregate(n);
        if (n.name == QLatin1String("RMB")) {
            const Value v = arg(0);
            // Text is read as a number through double before its money units are taken. Other
            // kinds give their money units directly. A null value stays null.
            return v.isNull() ? Value() : Value(chineseCapitalAmount(v.type() == ValueType::Text
                                                                         ? Value::real(v.toDouble()).moneyUnits()
                                                                         : v.moneyUnits()));
        }
        if (n.name == QLatin1String("IIF"))
            return arg(0).toBool() ? arg(1) : arg(2);
        if (n.name == QLatin1String("FORMAT"))
            return Value(ReportFormatter::format(arg(0), arg(1).toString()));
        // Any other function name evaluates to null.
        return Value();
    }
    }
    return Value();
}

QList<const ReportExpression::Node *> ReportExpression::aggregates() const
{
    QList<const Node *> out;
    if (m_root)
        collectAggregates(*m_root, out);
    return out;
}

QStringList ReportExpression::linksOf(const Node &node)
{
    QStringList out;
    collectLinks(node, out);
    return out;
}

} // namespace kvl
