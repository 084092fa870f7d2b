// Arithmetic as Oracle's NUMBER does it, on the doubles and integers SQLite
// stores. The rewrite of the data layer turns +, -, * and / into the
// ROMANEIO__ADD/SUB/MUL/DIV calls below, so that:
// - division is exact (5/2 is 2.5, never SQLite's integer 2), and a zero
//   divisor is ORA-01476 rather than NULL;
// - text operands are read with the session's decimal character, and text
//   that is no number is ORA-01722 rather than SQLite's silent 0;
// - results carry no binary noise (0.1 + 0.2 is 0.3), see oracle_numbers.h.
// SUM and AVG replace SQLite's own for the same reason: values with up to six
// decimals are summed exactly, in millionths.
//
// ROMANEIO__SECONDS(d) rounds a computed date to whole seconds, as Oracle's
// DATE holds them: d + 0.1 + 0.2 equals the date bound for the same time.

#include "function_values.h"
#include "session.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace romaneio::server::detail {

namespace {

// A value in millionths, when it has no more than six decimals and fits.
bool toMicros(double v, qint64 *out)
{
    if (!(std::fabs(v) < 9e12))
        return false;
    const double scaled = v * 1e6;
    const double whole = std::round(scaled);
    if (std::fabs(scaled - whole) > std::max(1e-6, std::fabs(whole) * 1e-13))
        return false;
    *out = qint64(whole);
    return true;
}

double fromMicros(qint64 micros)
{
    // Both exact, so one division gives the double nearest the decimal value.
    if (micros > -(qint64(1) << 53) && micros < (qint64(1) << 53))
        return double(micros) / 1e6;
    const bool negative = micros < 0;
    quint64 u = negative ? 0 - quint64(micros) : quint64(micros);
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(u % 10)));
        u /= 10;
    } while (u != 0);
    const std::string text = (negative ? "-" : "") + digits + "e-6";
    return std::strtod(text.c_str(), nullptr);
}

enum class Op { Add, Sub, Mul, Div };

void arithmetic(sqlite3_context *ctx, sqlite3_value **argv, Op op)
{
    sqlite3_value *a = argv[0], *b = argv[1];
    if (isNullish(a) || isNullish(b)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
        const sqlite3_int64 x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
        sqlite3_int64 r = 0;
        bool overflow = false;
        switch (op) {
        case Op::Add: overflow = __builtin_add_overflow(x, y, &r); break;
        case Op::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
        case Op::Mul: overflow = __builtin_mul_overflow(x, y, &r); break;
        case Op::Div:
            if (y == 0) {
                sqlite3_result_error(ctx, "ORA-01476: divisor is equal to zero", -1);
                return;
            }
            overflow = y == -1 || x % y != 0;   // not whole: computed below
            r = overflow ? 0 : x / y;
            break;
        }
        if (!overflow) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    const auto x = numberOf(ctx, a);
    if (!x) {
        invalidNumber(ctx, a);
        return;
    }
    const auto y = numberOf(ctx, b);
    if (!y) {
        invalidNumber(ctx, b);
        return;
    }
    double r = 0;
    switch (op) {
    case Op::Add: r = *x + *y; break;
    case Op::Sub: r = *x - *y; break;
    case Op::Mul: {
        // Two values of up to six decimals multiply exactly in millionths
        // of millionths while that fits.
        qint64 mx = 0, my = 0, p = 0;
        if (toMicros(*x, &mx) && toMicros(*y, &my) && !__builtin_mul_overflow(mx, my, &p) && p % 1000000 == 0) {
            r = fromMicros(p / 1000000);
            break;
        }
        r = *x * *y;
        break;
    }
    case Op::Div:
        if (*y == 0) {
            sqlite3_result_error(ctx, "ORA-01476: divisor is equal to zero", -1);
            return;
        }
        r = *x / *y;
        break;
    }
    resultNumber(ctx, cleanDecimal(r));
}

void fnAdd(sqlite3_context *ctx, int, sqlite3_value **argv) { arithmetic(ctx, argv, Op::Add); }
void fnSub(sqlite3_context *ctx, int, sqlite3_value **argv) { arithmetic(ctx, argv, Op::Sub); }
void fnMul(sqlite3_context *ctx, int, sqlite3_value **argv) { arithmetic(ctx, argv, Op::Mul); }
void fnDiv(sqlite3_context *ctx, int, sqlite3_value **argv) { arithmetic(ctx, argv, Op::Div); }

void fnSeconds(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNullish(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto d = numberOf(ctx, argv[0]);
    if (!d) {
        invalidNumber(ctx, argv[0]);
        return;
    }
    sqlite3_result_double(ctx, double(std::llround(*d * 86400.0)) / 86400.0);
}

// One numeric argument: NULL gives NULL, text that is no number ORA-01722.
template <typename F>
void unary(sqlite3_context *ctx, sqlite3_value *v, F f)
{
    if (isNullish(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto n = numberOf(ctx, v);
    if (!n) {
        invalidNumber(ctx, v);
        return;
    }
    resultNumber(ctx, f(*n));
}

void fnAbs(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    unary(ctx, argv[0], [](double v) { return std::fabs(v); });
}

void fnSign(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    unary(ctx, argv[0], [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; });
}

void fnFloor(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    unary(ctx, argv[0], [](double v) { return std::floor(v); });
}

void fnCeil(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    unary(ctx, argv[0], [](double v) { return std::ceil(v); });
}

// MOD(m, n) = m - n * TRUNC(m / n): the sign of m, and m itself for n = 0.
void fnMod(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNullish(argv[0]) || isNullish(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto m = numberOf(ctx, argv[0]);
    const auto n = numberOf(ctx, argv[1]);
    if (!m || !n) {
        invalidNumber(ctx, m ? argv[1] : argv[0]);
        return;
    }
    if (*n == 0) {
        resultNumber(ctx, *m);
        return;
    }
    qint64 mm = 0, nn = 0;
    if (toMicros(*m, &mm) && toMicros(*n, &nn)) {
        resultNumber(ctx, fromMicros(mm % nn));
        return;
    }
    resultNumber(ctx, cleanDecimal(std::fmod(*m, *n)));
}

// SUM and AVG: integers in an int64 while they fit; values of up to six
// decimals in millionths; anything else in a long double.
struct SumState
{
    qint64 count;
    qint64 integers;
    qint64 micros;
    long double total;
    bool integerOverflow;
    bool anyFloat;
    bool notMicros;
};

// SQLite hands out aggregate memory aligned for 8 bytes; the long double
// needs 16, so the state sits at the first aligned place of a larger block.
// SQLite returns the same (zeroed) block on every call, so it is found again.
SumState *sumState(sqlite3_context *ctx, bool allocate)
{
    constexpr std::size_t bytes = sizeof(SumState) + alignof(SumState);
    void *raw = sqlite3_aggregate_context(ctx, allocate ? int(bytes) : 0);
    if (!raw)
        return nullptr;
    std::size_t space = bytes;
    return static_cast<SumState *>(std::align(alignof(SumState), sizeof(SumState), raw, space));
}

// True on overflow.
bool addMicros(SumState *s, int sign, qint64 m)
{
    return sign > 0 ? __builtin_add_overflow(s->micros, m, &s->micros)
                    : __builtin_sub_overflow(s->micros, m, &s->micros);
}

bool addTo(sqlite3_context *ctx, sqlite3_value *v, int sign)
{
    SumState *s = sumState(ctx, true);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return false;
    }
    if (isNullish(v))
        return true;
    s->count += sign;
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        if (sign > 0 ? __builtin_add_overflow(s->integers, i, &s->integers)
                     : __builtin_sub_overflow(s->integers, i, &s->integers))
            s->integerOverflow = true;
        qint64 m = 0;
        if (__builtin_mul_overflow(i, qint64(1000000), &m) || addMicros(s, sign, m))
            s->notMicros = true;
        s->total += sign * static_cast<long double>(i);
        return true;
    }
    const auto d = numberOf(ctx, v);
    if (!d) {
        invalidNumber(ctx, v);
        return false;
    }
    s->anyFloat = true;
    s->total += sign * static_cast<long double>(*d);
    qint64 m = 0;
    if (s->notMicros || !toMicros(*d, &m) || addMicros(s, sign, m))
        s->notMicros = true;
    return true;
}

void sumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    addTo(ctx, argv[0], 1);
}

void sumInverse(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    addTo(ctx, argv[0], -1);
}

std::optional<double> sumOf(const SumState *s, bool *whole)
{
    *whole = false;
    if (!s || s->count == 0)
        return std::nullopt;
    if (!s->anyFloat && !s->integerOverflow) {
        *whole = true;
        return double(s->integers);
    }
    if (!s->notMicros)
        return fromMicros(s->micros);
    return cleanDecimal(double(s->total));
}

void sumValue(sqlite3_context *ctx)
{
    const SumState *s = sumState(ctx, false);
    bool whole = false;
    const auto sum = sumOf(s, &whole);
    if (!sum)
        sqlite3_result_null(ctx);
    else if (whole)
        sqlite3_result_int64(ctx, s->integers);
    else
        resultNumber(ctx, *sum);
}

void avgValue(sqlite3_context *ctx)
{
    const SumState *s = sumState(ctx, false);
    bool whole = false;
    const auto sum = sumOf(s, &whole);
    if (!sum)
        sqlite3_result_null(ctx);
    else
        resultNumber(ctx, cleanDecimal(*sum / double(s->count)));
}


const FunctionDef kArithmetic[] = {
    {"ROMANEIO__ADD", 2, kPure, fnAdd},
    {"ROMANEIO__SUB", 2, kPure, fnSub},
    {"ROMANEIO__MUL", 2, kPure, fnMul},
    {"ROMANEIO__DIV", 2, kPure, fnDiv},
    {"ROMANEIO__SECONDS", 1, kPure, fnSeconds},
    {"ABS", 1, kPure, fnAbs},
    {"SIGN", 1, kPure, fnSign},
    {"FLOOR", 1, kPure, fnFloor},
    {"CEIL", 1, kPure, fnCeil},
    {"MOD", 2, kPure, fnMod},
};

} // namespace

void registerArithmetic(sqlite3 *db, Session *session)
{
    registerFunctions(db, session, kArithmetic);
    checkRegistration(
        db, sqlite3_create_window_function(db, "SUM", 1, kPure, session, sumStep, sumValue, sumValue, sumInverse, nullptr),
        "SUM");
    checkRegistration(
        db, sqlite3_create_window_function(db, "AVG", 1, kPure, session, sumStep, avgValue, avgValue, sumInverse, nullptr),
        "AVG");
}

} // namespace romaneio::server::detail
