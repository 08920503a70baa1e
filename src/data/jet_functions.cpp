#include "data/jet_functions.h"

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

#include "data/jet_format.h"
#include "data/jet_value.h"
#include "platform/clock.h"

namespace orvalda::jet {
namespace {

// A failure inside a function: the statement stops with this message.
struct Failure {
    QString message;
};

Failure typeMismatch() { return {QStringLiteral("No coinciden los tipos de datos en la expresión.")}; }
Failure divisionByZero() { return {QStringLiteral("División por cero.")}; }
Failure overflow() { return {QStringLiteral("Desbordamiento.")}; }
Failure badArgument(const char* function) {
    return {QStringLiteral("Argumento no válido en la función %1.").arg(QString::fromLatin1(function))};
}

JetValue read(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return JetValue::ofInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return JetValue::ofReal(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return JetValue::ofText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                                  sqlite3_value_bytes(v)));
    case SQLITE_BLOB: {
        JetValue j;
        j.kind = JetValue::Kind::Blob;
        j.blob = QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        return j;
    }
    default: return JetValue::null();
    }
}

struct Call {
    sqlite3_context* ctx;
    int argc;
    sqlite3_value** argv;
    FunctionEnvironment* env;

    JetValue arg(int i) const { return i < argc ? read(argv[i]) : JetValue::null(); }
    bool isNull(int i) const { return i >= argc || sqlite3_value_type(argv[i]) == SQLITE_NULL; }
    bool anyNull() const {
        for (int i = 0; i < argc; ++i)
            if (isNull(i)) return true;
        return false;
    }
    double number(int i) const {
        const auto n = arg(i).number();
        if (!n) throw typeMismatch();
        return *n;
    }
    // Whole numbers as CLng rounds them: half to even.
    int64_t whole(int i) const {
        const JetValue v = arg(i);
        if (v.kind == JetValue::Kind::Integer) return v.integer;
        const auto n = v.number();
        if (!n) throw typeMismatch();
        const double r = roundHalfEven(*n);
        if (std::fabs(r) > 9.2e18) throw overflow();
        return static_cast<int64_t>(r);
    }
    JetDate date(int i) const {
        const auto d = arg(i).date();
        if (!d) throw typeMismatch();
        return *d;
    }
    QString text(int i) const { return arg(i).toText(); }
    QDateTime now() const { return env && env->clock ? env->clock->now() : QDateTime::currentDateTime(); }

    void result(const QString& s) const {
        const QByteArray u = s.toUtf8();
        sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }
    void result(int64_t v) const { sqlite3_result_int64(ctx, v); }
    void result(int v) const { sqlite3_result_int64(ctx, v); }
    void result(double v) const {
        if (!std::isfinite(v)) throw overflow();
        sqlite3_result_double(ctx, v);
    }
    void result(bool v) const { sqlite3_result_int(ctx, v ? -1 : 0); }
    void result(const JetDate& d) const {
        const QDate day = d.date();
        if (!day.isValid() || day.year() < 100 || day.year() > 9999) throw overflow();
        result(storedText(d));
    }
    void null() const { sqlite3_result_null(ctx); }
};

using Function = void (*)(const Call&);

struct Registration {
    Function function;
    FunctionEnvironment* env;
};

void trampoline(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* reg = static_cast<const Registration*>(sqlite3_user_data(ctx));
    try {
        reg->function(Call{ctx, argc, argv, reg->env});
    } catch (const Failure& f) {
        const QByteArray m = f.message.toUtf8();
        sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// ---------------------------------------------------------------- operators

void concat(const Call& c) {
    // Jet's &: Null joins as "", and only Null & Null is Null.
    QString out;
    bool any = false;
    for (int i = 0; i < c.argc; ++i) {
        if (c.isNull(i)) continue;
        any = true;
        out += c.text(i);
    }
    if (any) c.result(out);
    else c.null();
}

bool bothIntegers(const JetValue& a, const JetValue& b) {
    return a.kind == JetValue::Kind::Integer && b.kind == JetValue::Kind::Integer;
}

void add(const Call& c) {
    if (c.anyNull()) return c.null();
    const JetValue a = c.arg(0), b = c.arg(1);
    const bool aDate = a.isStoredDate(), bDate = b.isStoredDate();
    // Two texts join, as Jet's + does with strings.
    if (a.kind == JetValue::Kind::Text && b.kind == JetValue::Kind::Text && !aDate && !bDate)
        return c.result(a.text + b.text);
    if (aDate || bDate) {
        // A date moved by days (and a time added to a date).
        const auto x = a.number(), y = b.number();
        if (!x || !y) throw typeMismatch();
        const auto d = JetDate::fromSerial(*x + *y);
        if (!d) throw overflow();
        return c.result(*d);
    }
    if (bothIntegers(a, b)) {
        int64_t r;
        if (!__builtin_add_overflow(a.integer, b.integer, &r)) return c.result(r);
    }
    c.result(c.number(0) + c.number(1));
}

void subtract(const Call& c) {
    if (c.anyNull()) return c.null();
    const JetValue a = c.arg(0), b = c.arg(1);
    const bool aDate = a.isStoredDate(), bDate = b.isStoredDate();
    if (aDate && bDate) {
        // Days between two dates, with the time as a fraction.
        const auto x = parseStored(a.text), y = parseStored(b.text);
        return c.result(static_cast<double>(x->totalSeconds() - y->totalSeconds()) / 86400.0);
    }
    if (aDate) {
        const auto y = b.number();
        if (!y) throw typeMismatch();
        const auto d = JetDate::fromSerial(*a.number() - *y);
        if (!d) throw overflow();
        return c.result(*d);
    }
    if (bothIntegers(a, b)) {
        int64_t r;
        if (!__builtin_sub_overflow(a.integer, b.integer, &r)) return c.result(r);
    }
    c.result(c.number(0) - c.number(1));
}

void divide(const Call& c) {
    if (c.anyNull()) return c.null();
    const double divisor = c.number(1);
    if (divisor == 0) throw divisionByZero();
    c.result(c.number(0) / divisor);
}

void integerDivide(const Call& c) {
    if (c.anyNull()) return c.null();
    const int64_t a = c.whole(0), b = c.whole(1);
    if (b == 0) throw divisionByZero();
    c.result(a / b);
}

void modulo(const Call& c) {
    // Jet rounds both operands to whole numbers first: 5.5 Mod 2 is 0.
    if (c.anyNull()) return c.null();
    const int64_t a = c.whole(0), b = c.whole(1);
    if (b == 0) throw divisionByZero();
    c.result(a % b);
}

void power(const Call& c) {
    if (c.anyNull()) return c.null();
    c.result(std::pow(c.number(0), c.number(1)));
}

void logicalXor(const Call& c) {
    if (c.anyNull()) return c.null();
    c.result(c.whole(0) ^ c.whole(1));
}

void logicalEqv(const Call& c) {
    if (c.anyNull()) return c.null();
    c.result(~(c.whole(0) ^ c.whole(1)));
}

void logicalImp(const Call& c) {
    if (c.anyNull()) return c.null();
    c.result(~c.whole(0) | c.whole(1));
}

// ---------------------------------------------------------------- conversions and tests

void cdate(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(c.date(0));
}

void dateValue(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(JetDate{c.date(0).day, 0});
}

void timeValue(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(JetDate{0, c.date(0).seconds});
}

void nz(const Call& c) {
    // In a query Nz of Null without a default is the empty text.
    if (!c.isNull(0)) return sqlite3_result_value(c.ctx, c.argv[0]);
    if (c.argc > 1) return sqlite3_result_value(c.ctx, c.argv[1]);
    c.result(QString());
}

void isNull(const Call& c) { c.result(c.isNull(0)); }

void isDate(const Call& c) {
    const JetValue v = c.arg(0);
    c.result(v.kind == JetValue::Kind::Text && v.date().has_value());
}

void isNumeric(const Call& c) {
    const JetValue v = c.arg(0);
    c.result(v.isNumber() || (v.kind == JetValue::Kind::Text && textToNumber(v.text).has_value()));
}

void format(const Call& c) {
    const auto text = formatValue(c.arg(0), c.argc > 1 && !c.isNull(1) ? c.text(1) : QString());
    if (text) c.result(*text);
    else c.null();
}

void cstr(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(c.text(0));
}

void str(const Call& c) {
    if (c.isNull(0)) return c.null();
    const double v = c.number(0);
    QString s = v == std::trunc(v) && std::fabs(v) < 1e15 ? QString::number(static_cast<int64_t>(v))
                                                          : QString::number(v, 'g', 15);
    c.result(v >= 0 ? QLatin1Char(' ') + s : s);
}

void wholeIn(const Call& c, double low, double high) {
    if (c.isNull(0)) return c.null();
    const double r = roundHalfEven(c.number(0));
    if (r < low || r > high) throw overflow();
    c.result(static_cast<int64_t>(r));
}

void clng(const Call& c) { wholeIn(c, -2147483648.0, 2147483647.0); }
void cint(const Call& c) { wholeIn(c, -32768.0, 32767.0); }
void cbyte(const Call& c) { wholeIn(c, 0.0, 255.0); }

void cdbl(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(c.number(0));
}

void csng(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(static_cast<double>(static_cast<float>(c.number(0))));
}

void ccur(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(roundHalfEven(c.number(0), 4));
}

void cbool(const Call& c) {
    if (c.isNull(0)) return c.null();
    const JetValue v = c.arg(0);
    if (v.kind == JetValue::Kind::Text) {
        const QString t = v.text.trimmed().toLower();
        for (const char* yes : {"true", "verdadero", "cert", "sí", "si", "yes"})
            if (t == QString::fromUtf8(yes)) return c.result(true);
        for (const char* no : {"false", "falso", "fals", "no"})
            if (t == QString::fromUtf8(no)) return c.result(false);
    }
    c.result(c.number(0) != 0);
}

void val(const Call& c) {
    // Val reads the leading number, skipping blanks, with "." for decimals
    // whatever the workstation's settings; "&H" and "&O" read hex and octal.
    if (c.isNull(0)) return c.null();
    QString s = c.text(0);
    s.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    if (s.startsWith(QStringLiteral("&H"), Qt::CaseInsensitive) || s.startsWith(QStringLiteral("&O"), Qt::CaseInsensitive)) {
        const int base = s[1].toUpper() == QLatin1Char('H') ? 16 : 8;
        qsizetype end = 2;
        while (end < s.size() && QStringLiteral("0123456789abcdef").left(base).contains(s[end].toLower())) ++end;
        bool ok = false;
        const qlonglong v = s.mid(2, end - 2).toLongLong(&ok, base);
        return c.result(ok ? static_cast<double>(v) : 0.0);
    }
    qsizetype end = 0;
    if (end < s.size() && (s[end] == QLatin1Char('-') || s[end] == QLatin1Char('+'))) ++end;
    while (end < s.size() && s[end].isDigit()) ++end;
    if (end < s.size() && s[end] == QLatin1Char('.')) {
        ++end;
        while (end < s.size() && s[end].isDigit()) ++end;
    }
    if (end < s.size() && (s[end].toLower() == QLatin1Char('e') || s[end].toLower() == QLatin1Char('d'))) {
        qsizetype k = end + 1;
        if (k < s.size() && (s[k] == QLatin1Char('-') || s[k] == QLatin1Char('+'))) ++k;
        if (k < s.size() && s[k].isDigit()) {
            while (k < s.size() && s[k].isDigit()) ++k;
            s[end] = QLatin1Char('e');
            end = k;
        }
    }
    bool ok = false;
    const double v = s.left(end).toDouble(&ok);
    c.result(ok ? v : 0.0);
}

// ---------------------------------------------------------------- numbers

void intPart(const Call& c) {
    if (c.isNull(0)) return c.null();
    const JetValue v = c.arg(0);
    if (v.kind == JetValue::Kind::Integer) return c.result(v.integer);
    c.result(std::floor(c.number(0)));
}

void fixPart(const Call& c) {
    if (c.isNull(0)) return c.null();
    const JetValue v = c.arg(0);
    if (v.kind == JetValue::Kind::Integer) return c.result(v.integer);
    c.result(std::trunc(c.number(0)));
}

void roundNumber(const Call& c) {
    if (c.anyNull()) return c.null();
    const int decimals = c.argc > 1 ? static_cast<int>(c.whole(1)) : 0;
    if (decimals < 0 || decimals > 15) throw badArgument("Round");
    const JetValue v = c.arg(0);
    if (v.kind == JetValue::Kind::Integer) return c.result(v.integer);
    c.result(roundHalfEven(c.number(0), decimals));
}

void sign(const Call& c) {
    if (c.isNull(0)) return c.null();
    const double v = c.number(0);
    c.result(static_cast<int64_t>(v > 0 ? 1 : (v < 0 ? -1 : 0)));
}

void squareRoot(const Call& c) {
    if (c.isNull(0)) return c.null();
    const double v = c.number(0);
    if (v < 0) throw badArgument("Sqr");
    c.result(std::sqrt(v));
}

void exponential(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(std::exp(c.number(0)));
}

void logarithm(const Call& c) {
    if (c.isNull(0)) return c.null();
    const double v = c.number(0);
    if (v <= 0) throw badArgument("Log");
    c.result(std::log(v));
}

// ---------------------------------------------------------------- text

int64_t count(const Call& c, int i, const char* function) {
    const int64_t n = c.whole(i);
    if (n < 0) throw badArgument(function);
    return n;
}

void left(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(c.text(0).left(count(c, 1, "Left")));
}

void right(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(c.text(0).right(count(c, 1, "Right")));
}

void mid(const Call& c) {
    if (c.isNull(0)) return c.null();
    const int64_t start = c.whole(1);
    if (start < 1) throw badArgument("Mid");
    const QString s = c.text(0);
    if (c.argc > 2 && !c.isNull(2)) return c.result(s.mid(start - 1, count(c, 2, "Mid")));
    c.result(s.mid(start - 1));
}

void len(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(static_cast<int64_t>(c.text(0).size()));
}

Qt::CaseSensitivity compareMode(const Call& c, int i) {
    // Queries compare text without regard to case unless told otherwise (0).
    if (i >= c.argc || c.isNull(i)) return Qt::CaseInsensitive;
    return c.whole(i) == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void instr(const Call& c) {
    // InStr([start,] text, sought[, compare])
    const bool withStart = c.argc >= 3;
    const int t = withStart ? 1 : 0;
    if (c.isNull(t) || c.isNull(t + 1) || (withStart && c.isNull(0))) return c.null();
    const int64_t start = withStart ? c.whole(0) : 1;
    if (start < 1) throw badArgument("InStr");
    const QString text = c.text(t), sought = c.text(t + 1);
    if (start > text.size() + 1) return c.result(int64_t{0});
    if (sought.isEmpty()) return c.result(start);
    c.result(static_cast<int64_t>(text.indexOf(sought, start - 1, compareMode(c, 3)) + 1));
}

void instrRev(const Call& c) {
    // InStrRev(text, sought[, start[, compare]])
    if (c.isNull(0) || c.isNull(1)) return c.null();
    const QString text = c.text(0), sought = c.text(1);
    int64_t start = c.argc > 2 && !c.isNull(2) ? c.whole(2) : -1;
    if (start == 0 || start < -1) throw badArgument("InStrRev");
    if (start == -1) start = text.size();
    if (start > text.size()) return c.result(int64_t{0});
    if (sought.isEmpty()) return c.result(start);
    c.result(static_cast<int64_t>(text.lastIndexOf(sought, start - sought.size(), compareMode(c, 3)) + 1));
}

void upper(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(c.text(0).toUpper());
}

void lower(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(c.text(0).toLower());
}

QString trimSpaces(const QString& s, bool front, bool back) {
    qsizetype a = 0, b = s.size();
    if (front)
        while (a < b && s[a] == QLatin1Char(' ')) ++a;
    if (back)
        while (b > a && s[b - 1] == QLatin1Char(' ')) --b;
    return s.mid(a, b - a);
}

void trim(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(trimSpaces(c.text(0), true, true));
}

void ltrim(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(trimSpaces(c.text(0), true, false));
}

void rtrim(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(trimSpaces(c.text(0), false, true));
}

void space(const Call& c) {
    if (c.isNull(0)) return c.null();
    const int64_t n = count(c, 0, "Space");
    if (n > 65535) throw badArgument("Space");
    c.result(QString(static_cast<qsizetype>(n), QLatin1Char(' ')));
}

void string(const Call& c) {
    if (c.anyNull()) return c.null();
    const int64_t n = count(c, 0, "String");
    if (n > 65535) throw badArgument("String");
    const JetValue ch = c.arg(1);
    QChar fill;
    if (ch.isNumber()) fill = QChar(static_cast<char16_t>(c.whole(1) & 0xFFFF));
    else if (!ch.toText().isEmpty()) fill = ch.toText().front();
    else throw badArgument("String");
    c.result(QString(static_cast<qsizetype>(n), fill));
}

void replaceText(const Call& c) {
    // Replace(text, find, with[, start[, count[, compare]]]); the result begins
    // at `start`, as scripts and list queries that call it expect.
    if (c.isNull(0)) return c.null();
    const QString text = c.text(0), find = c.isNull(1) ? QString() : c.text(1), with = c.isNull(2) ? QString() : c.text(2);
    const int64_t start = c.argc > 3 && !c.isNull(3) ? c.whole(3) : 1;
    int64_t limit = c.argc > 4 && !c.isNull(4) ? c.whole(4) : -1;
    if (start < 1 || limit < -1) throw badArgument("Replace");
    const Qt::CaseSensitivity mode = c.argc > 5 ? compareMode(c, 5) : Qt::CaseSensitive;
    QString s = text.mid(start - 1);
    if (find.isEmpty() || limit == 0) return c.result(s);
    QString out;
    qsizetype at = 0;
    while (limit != 0) {
        const qsizetype hit = s.indexOf(find, at, mode);
        if (hit < 0) break;
        out += s.mid(at, hit - at) + with;
        at = hit + find.size();
        if (limit > 0) --limit;
    }
    c.result(out + s.mid(at));
}

void strComp(const Call& c) {
    if (c.isNull(0) || c.isNull(1)) return c.null();
    const int r = c.text(0).compare(c.text(1), compareMode(c, 2));
    c.result(static_cast<int64_t>(r < 0 ? -1 : (r > 0 ? 1 : 0)));
}

void asc(const Call& c) {
    if (c.isNull(0)) return c.null();
    const QString s = c.text(0);
    if (s.isEmpty()) throw badArgument("Asc");
    c.result(static_cast<int64_t>(s.front().unicode()));
}

void chr(const Call& c) {
    if (c.isNull(0)) return c.null();
    const int64_t code = c.whole(0);
    if (code < 0 || code > 0xFFFF) throw badArgument("Chr");
    c.result(QString(QChar(static_cast<char16_t>(code))));
}

// ---------------------------------------------------------------- dates

void today(const Call& c) { c.result(JetDate{JetDate::of(c.now()).day, 0}); }
void now(const Call& c) { c.result(JetDate::of(c.now())); }
void timeOfDay(const Call& c) { c.result(JetDate{0, JetDate::of(c.now()).seconds}); }

void year(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(static_cast<int64_t>(c.date(0).date().year()));
}
void month(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(static_cast<int64_t>(c.date(0).date().month()));
}
void day(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(static_cast<int64_t>(c.date(0).date().day()));
}
void hour(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(static_cast<int64_t>(c.date(0).hour()));
}
void minute(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(static_cast<int64_t>(c.date(0).minute()));
}
void second(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(static_cast<int64_t>(c.date(0).second()));
}

// First day of the week: 1 Sunday (the default) .. 7 Saturday; 0 the
// workstation's, Monday in a euro locale.
int firstDay(const Call& c, int i) {
    if (i >= c.argc || c.isNull(i)) return 1;
    const int64_t f = c.whole(i);
    if (f < 0 || f > 7) throw badArgument("Weekday");
    return f == 0 ? 2 : static_cast<int>(f);
}

// 1 Sunday .. 7 Saturday.
int sundayBased(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

int weekdayOf(const QDate& d, int first) { return (sundayBased(d) - first + 7) % 7 + 1; }

void weekday(const Call& c) {
    if (c.isNull(0)) return c.null();
    c.result(static_cast<int64_t>(weekdayOf(c.date(0).date(), firstDay(c, 1))));
}

QString interval(const Call& c, int i, const char* function) {
    const QString s = c.text(i).trimmed().toLower();
    for (const char* known : {"yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s"})
        if (s == QLatin1String(known)) return s;
    throw badArgument(function);
}

void dateAdd(const Call& c) {
    if (c.anyNull()) return c.null();
    const QString unit = interval(c, 0, "DateAdd");
    const int64_t n = static_cast<int64_t>(std::trunc(c.number(1)));
    const JetDate d = c.date(2);
    if (unit == QLatin1String("yyyy") || unit == QLatin1String("q") || unit == QLatin1String("m")) {
        const int64_t months = unit == QLatin1String("yyyy") ? n * 12 : (unit == QLatin1String("q") ? n * 3 : n);
        if (std::llabs(months) > 120000) throw overflow();
        return c.result(JetDate{JetDate::of(d.date().addMonths(static_cast<int>(months))).day, d.seconds});
    }
    int64_t seconds = 0;
    if (unit == QLatin1String("y") || unit == QLatin1String("d") || unit == QLatin1String("w")) seconds = n * 86400;
    else if (unit == QLatin1String("ww")) seconds = n * 7 * 86400;
    else if (unit == QLatin1String("h")) seconds = n * 3600;
    else if (unit == QLatin1String("n")) seconds = n * 60;
    else seconds = n;
    c.result(JetDate::fromTotalSeconds(d.totalSeconds() + seconds));
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

void dateDiff(const Call& c) {
    // Counts the interval's boundaries between the two dates, as Jet does.
    if (c.isNull(0) || c.isNull(1) || c.isNull(2)) return c.null();
    const QString unit = interval(c, 0, "DateDiff");
    const JetDate a = c.date(1), b = c.date(2);
    const QDate da = a.date(), db = b.date();
    int64_t r = 0;
    if (unit == QLatin1String("yyyy")) r = db.year() - da.year();
    else if (unit == QLatin1String("q")) r = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
    else if (unit == QLatin1String("m")) r = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month());
    else if (unit == QLatin1String("y") || unit == QLatin1String("d")) r = b.day - a.day;
    else if (unit == QLatin1String("w")) r = (b.day - a.day) / 7;
    else if (unit == QLatin1String("ww")) {
        // Weeks started (on the first day of the week) between the two.
        const int first = firstDay(c, 3);
        // Day 0 (30/12/1899) was a Saturday: 7 in Sunday-based counting.
        const int64_t shift = (7 - first + 7) % 7;
        r = floorDiv(b.day + shift, 7) - floorDiv(a.day + shift, 7);
    } else if (unit == QLatin1String("h")) r = floorDiv(b.totalSeconds(), 3600) - floorDiv(a.totalSeconds(), 3600);
    else if (unit == QLatin1String("n")) r = floorDiv(b.totalSeconds(), 60) - floorDiv(a.totalSeconds(), 60);
    else r = b.totalSeconds() - a.totalSeconds();
    c.result(r);
}

void datePart(const Call& c) {
    if (c.isNull(0) || c.isNull(1)) return c.null();
    const QString unit = interval(c, 0, "DatePart");
    const JetDate d = c.date(1);
    const QDate day = d.date();
    int64_t r = 0;
    if (unit == QLatin1String("yyyy")) r = day.year();
    else if (unit == QLatin1String("q")) r = (day.month() - 1) / 3 + 1;
    else if (unit == QLatin1String("m")) r = day.month();
    else if (unit == QLatin1String("y")) r = day.dayOfYear();
    else if (unit == QLatin1String("d")) r = day.day();
    else if (unit == QLatin1String("w")) r = weekdayOf(day, firstDay(c, 2));
    else if (unit == QLatin1String("ww")) {
        const QDate jan1(day.year(), 1, 1);
        r = (day.dayOfYear() - 1 + weekdayOf(jan1, firstDay(c, 2)) - 1) / 7 + 1;
    } else if (unit == QLatin1String("h")) r = d.hour();
    else if (unit == QLatin1String("n")) r = d.minute();
    else r = d.second();
    c.result(r);
}

void dateSerial(const Call& c) {
    if (c.anyNull()) return c.null();
    int64_t y = c.whole(0);
    // Two-digit years read 0-29 as this century and 30-99 as the last, as dates
    // typed at the desk expect.
    if (y >= 0 && y <= 29) y += 2000;
    else if (y >= 30 && y <= 99) y += 1900;
    const int64_t m = c.whole(1), d = c.whole(2);
    if (y < 100 || y > 9999 || std::llabs(m) > 120000 || std::llabs(d) > 4000000) throw overflow();
    const QDate base = QDate(static_cast<int>(y), 1, 1).addMonths(static_cast<int>(m - 1)).addDays(d - 1);
    c.result(JetDate::of(base));
}

void timeSerial(const Call& c) {
    if (c.anyNull()) return c.null();
    const int64_t h = c.whole(0), m = c.whole(1), s = c.whole(2);
    if (std::llabs(h) > 1000000 || std::llabs(m) > 60000000 || std::llabs(s) > 3600000000LL) throw overflow();
    c.result(JetDate::fromTotalSeconds(h * 3600 + m * 60 + s));
}

// ---------------------------------------------------------------- aggregates

// Sums exactly while every value has at most four decimals (amounts of
// money), so 0.1 + 0.2 is 0.3; other values are summed with compensation.
struct SumState {
    int64_t rows;
    bool allInteger;
    bool exact;
    bool integerOverflow;
    int64_t integerSum;
    __int128 units;
    long double sum;
    long double compensation;
};

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    if (s->rows == 0) {
        s->allInteger = true;
        s->exact = true;
    }
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) return;
    ++s->rows;
    double v;
    if (type == SQLITE_INTEGER) {
        const int64_t i = sqlite3_value_int64(argv[0]);
        if (__builtin_add_overflow(s->integerSum, i, &s->integerSum)) s->integerOverflow = true;
        s->units += static_cast<__int128>(i) * 10000;
        v = static_cast<double>(i);
    } else {
        s->allInteger = false;
        v = type == SQLITE_FLOAT ? sqlite3_value_double(argv[0]) : 0.0;
        const double scaled = v * 10000.0;
        if (s->exact && std::fabs(scaled) < 9e15) {
            const double r = std::nearbyint(scaled);
            if (r / 10000.0 == v) s->units += static_cast<__int128>(r);
            else s->exact = false;
        } else {
            s->exact = false;
        }
    }
    // Kahan-Babuska.
    const long double t = s->sum + v;
    if (std::fabs(s->sum) >= std::fabs(static_cast<long double>(v))) s->compensation += (s->sum - t) + v;
    else s->compensation += (v - t) + s->sum;
    s->sum = t;
}

void sumFinal(sqlite3_context* ctx) {
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->rows == 0) return sqlite3_result_null(ctx);
    if (s->allInteger && !s->integerOverflow) return sqlite3_result_int64(ctx, s->integerSum);
    if (s->exact) return sqlite3_result_double(ctx, static_cast<double>(static_cast<long double>(s->units) / 10000.0L));
    sqlite3_result_double(ctx, static_cast<double>(s->sum + s->compensation));
}

struct PickState {
    sqlite3_value* value;
    bool seen;
};

void firstStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<PickState*>(sqlite3_aggregate_context(ctx, sizeof(PickState)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    if (s->seen) return;
    s->seen = true;
    s->value = sqlite3_value_dup(argv[0]);
}

void lastStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<PickState*>(sqlite3_aggregate_context(ctx, sizeof(PickState)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    sqlite3_value_free(s->value);
    s->seen = true;
    s->value = sqlite3_value_dup(argv[0]);
}

void pickFinal(sqlite3_context* ctx) {
    auto* s = static_cast<PickState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->seen || !s->value) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, s->value);
    sqlite3_value_free(s->value);
    s->value = nullptr;
}

struct SpreadState {
    int64_t n;
    long double mean;
    long double m2;
};

void spreadStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<SpreadState*>(sqlite3_aggregate_context(ctx, sizeof(SpreadState)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return;
    const long double x = sqlite3_value_double(argv[0]);
    ++s->n;
    const long double delta = x - s->mean;
    s->mean += delta / s->n;
    s->m2 += delta * (x - s->mean);
}

template <bool Sample, bool Root>
void spreadFinal(sqlite3_context* ctx) {
    auto* s = static_cast<SpreadState*>(sqlite3_aggregate_context(ctx, 0));
    const int64_t needed = Sample ? 2 : 1;
    if (!s || s->n < needed) return sqlite3_result_null(ctx);
    const long double var = s->m2 / (Sample ? s->n - 1 : s->n);
    sqlite3_result_double(ctx, static_cast<double>(Root ? std::sqrt(var) : var));
}

// ---------------------------------------------------------------- LIKE and NOCASE

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    auto text = [&](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
    };
    QChar escape;
    if (argc == 3) {
        const QString e = text(2);
        if (e.size() != 1) return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        escape = e.front();
    }
    // like(pattern, text[, escape]): the engine passes the pattern first.
    sqlite3_result_int(ctx, jetLike(text(1), text(0), escape) ? 1 : 0);
}

// The letters of a case-folded text without their accents: "àngel" sorts
// with "angel", before "anna".
QString baseLetters(const QString& folded) {
    const QString decomposed = folded.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out;
}

int nocaseCompare(void*, int n1, const void* v1, int n2, const void* v2) {
    // Texts compare as (letters without accents, letters with them), both
    // case-folded: case never counts, accents only between otherwise equal
    // texts. A-Z runs fast, as the engine's own NOCASE; from the first byte
    // outside ASCII the rest of both texts is compared the long way.
    const auto* a = static_cast<const unsigned char*>(v1);
    const auto* b = static_cast<const unsigned char*>(v2);
    const int n = std::min(n1, n2);
    int i = 0;
    for (; i < n; ++i) {
        unsigned char x = a[i], y = b[i];
        if ((x | y) & 0x80) break;
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return x < y ? -1 : 1;
    }
    if (i == n && !(i < n1 && (a[i] & 0x80)) && !(i < n2 && (b[i] & 0x80))) return (n1 > n2) - (n1 < n2);
    const QString x = QString::fromUtf8(reinterpret_cast<const char*>(a + i), n1 - i).toCaseFolded();
    const QString y = QString::fromUtf8(reinterpret_cast<const char*>(b + i), n2 - i).toCaseFolded();
    int r = QString::compare(baseLetters(x), baseLetters(y), Qt::CaseSensitive);
    if (r == 0) r = QString::compare(x, y, Qt::CaseSensitive);
    return (r > 0) - (r < 0);
}

// ---------------------------------------------------------------- registration

struct ScalarEntry {
    const char* name;
    int args;  // -1: any number
    bool deterministic;
    Function function;
};

const ScalarEntry kScalars[] = {
    {"jet_concat", -1, true, concat},        {"jet_add", 2, true, add},             {"jet_sub", 2, true, subtract},
    {"jet_div", 2, true, divide},            {"jet_idiv", 2, true, integerDivide},  {"jet_mod", 2, true, modulo},
    {"jet_pow", 2, true, power},             {"jet_xor", 2, true, logicalXor},      {"jet_eqv", 2, true, logicalEqv},
    {"jet_imp", 2, true, logicalImp},        {"jet_cdate", 1, true, cdate},         {"jet_datevalue", 1, true, dateValue},
    {"jet_timevalue", 1, true, timeValue},   {"jet_nz", -1, true, nz},              {"jet_isnull", 1, true, isNull},
    {"jet_isdate", 1, true, isDate},         {"jet_isnumeric", 1, true, isNumeric}, {"jet_format", -1, true, format},
    {"jet_date", 0, false, today},           {"jet_now", 0, false, now},            {"jet_time", 0, false, timeOfDay},
    {"jet_year", 1, true, year},             {"jet_month", 1, true, month},         {"jet_day", 1, true, day},
    {"jet_hour", 1, true, hour},             {"jet_minute", 1, true, minute},       {"jet_second", 1, true, second},
    {"jet_weekday", -1, true, weekday},      {"jet_dateadd", 3, true, dateAdd},     {"jet_datediff", -1, true, dateDiff},
    {"jet_datepart", -1, true, datePart},    {"jet_dateserial", 3, true, dateSerial}, {"jet_timeserial", 3, true, timeSerial},
    {"jet_left", 2, true, left},             {"jet_right", 2, true, right},         {"jet_mid", -1, true, mid},
    {"jet_len", 1, true, len},               {"jet_instr", -1, true, instr},        {"jet_instrrev", -1, true, instrRev},
    {"jet_ucase", 1, true, upper},           {"jet_lcase", 1, true, lower},         {"jet_trim", 1, true, trim},
    {"jet_ltrim", 1, true, ltrim},           {"jet_rtrim", 1, true, rtrim},         {"jet_space", 1, true, space},
    {"jet_string", 2, true, string},         {"jet_replace", -1, true, replaceText}, {"jet_strcomp", -1, true, strComp},
    {"jet_asc", 1, true, asc},               {"jet_chr", 1, true, chr},             {"jet_val", 1, true, val},
    {"jet_str", 1, true, str},               {"jet_cstr", 1, true, cstr},           {"jet_clng", 1, true, clng},
    {"jet_cint", 1, true, cint},             {"jet_cbyte", 1, true, cbyte},         {"jet_cdbl", 1, true, cdbl},
    {"jet_csng", 1, true, csng},             {"jet_ccur", 1, true, ccur},           {"jet_cbool", 1, true, cbool},
    {"jet_int", 1, true, intPart},           {"jet_fix", 1, true, fixPart},         {"jet_round", -1, true, roundNumber},
    {"jet_sgn", 1, true, sign},            {"jet_sqr", 1, true, squareRoot},
    {"jet_exp", 1, true, exponential},       {"jet_log", 1, true, logarithm},
};

void destroyRegistration(void* p) { delete static_cast<Registration*>(p); }

// A single-character class or literal of a LIKE pattern at p[at]; gives the
// position after it, or -1 when `ch` does not match it.
qsizetype matchOne(const QString& p, qsizetype at, QChar ch, QChar escape) {
    const QChar c = p[at];
    if (!escape.isNull() && c == escape && at + 1 < p.size()) return p[at + 1] == ch ? at + 2 : -1;
    if (c == QLatin1Char('?') || c == QLatin1Char('_')) return at + 1;
    if (c == QLatin1Char('#')) return ch.isDigit() ? at + 1 : -1;
    if (c == QLatin1Char('[')) {
        qsizetype k = at + 1;
        bool negate = false;
        if (k < p.size() && p[k] == QLatin1Char('!')) {
            negate = true;
            ++k;
        }
        const qsizetype close = p.indexOf(QLatin1Char(']'), k);
        if (close < 0) return ch == c ? at + 1 : -1;  // a lone "[" is itself
        bool found = false;
        for (qsizetype j = k; j < close; ++j) {
            if (j + 2 < close && p[j + 1] == QLatin1Char('-')) {
                if (ch >= p[j] && ch <= p[j + 2]) found = true;
                j += 2;
            } else if (p[j] == ch) {
                found = true;
            }
        }
        return found != negate ? close + 1 : -1;
    }
    return c == ch ? at + 1 : -1;
}

}  // namespace

bool jetLike(const QString& textIn, const QString& patternIn, QChar escape) {
    const QString t = textIn.toCaseFolded();
    const QString p = patternIn.toCaseFolded();
    if (!escape.isNull()) escape = escape.toCaseFolded();
    qsizetype ti = 0, pi = 0, star = -1, starText = 0;
    // `pi` always stands at the start of a pattern element, so an escaped
    // "*" has been taken with its escape by matchOne.
    auto isStar = [&](qsizetype at) {
        if (!escape.isNull() && p[at] == escape) return false;
        return p[at] == QLatin1Char('*') || p[at] == QLatin1Char('%');
    };
    for (;;) {
        if (pi < p.size() && isStar(pi)) {
            star = ++pi;
            starText = ti;
            continue;
        }
        if (pi == p.size() && ti == t.size()) return true;
        if (pi < p.size() && ti < t.size()) {
            const qsizetype nextPattern = matchOne(p, pi, t[ti], escape);
            if (nextPattern >= 0) {
                pi = nextPattern;
                ++ti;
                continue;
            }
        }
        if (star < 0 || starText >= t.size()) return false;
        pi = star;
        ti = ++starText;
    }
}

int registerFunctions(sqlite3* db, FunctionEnvironment* environment) {
    for (const ScalarEntry& e : kScalars) {
        auto* reg = new Registration{e.function, environment};
        const int flags = SQLITE_UTF8 | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, e.name, e.args, flags, reg, trampoline, nullptr, nullptr,
                                                  destroyRegistration);
        if (rc != SQLITE_OK) return rc;
    }
    struct Aggregate {
        const char* name;
        void (*step)(sqlite3_context*, int, sqlite3_value**);
        void (*final)(sqlite3_context*);
    };
    const Aggregate aggregates[] = {
        {"jet_sum", sumStep, sumFinal},
        {"jet_first", firstStep, pickFinal},
        {"jet_last", lastStep, pickFinal},
        {"jet_stdev", spreadStep, spreadFinal<true, true>},
        {"jet_stdevp", spreadStep, spreadFinal<false, true>},
        {"jet_var", spreadStep, spreadFinal<true, false>},
        {"jet_varp", spreadStep, spreadFinal<false, false>},
    };
    for (const Aggregate& a : aggregates) {
        const int rc = sqlite3_create_function_v2(db, a.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                                  a.step, a.final, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    for (int args : {2, 3}) {
        const int rc = sqlite3_create_function_v2(db, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                  likeFunction, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, nocaseCompare, nullptr);
}

}  // namespace orvalda::jet
