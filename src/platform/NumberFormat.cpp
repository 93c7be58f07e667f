#include "platform/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace platform {

std::string formatFixed(double value, int decimals) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buf[400];
    // Whole numbers (coordinates of drawings, written by the thousand) skip
    // the general conversion: below 2^53 every double rounds to its nearest
    // whole number exactly, halves to even as the conversion rounds them,
    // and a negative value that rounds to 0 keeps its sign ("-0") as there.
    constexpr double kExactWhole = 9007199254740992.0; // 2^53
    if (decimals == 0 && std::fabs(value) < kExactWhole) {
        const double whole = std::nearbyint(value);
        char* at = buf;
        if (whole == 0 && std::signbit(value))
            *at++ = '-';
        auto r = std::to_chars(at, buf + sizeof buf, static_cast<long long>(whole));
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return "0";
    return std::string(buf, r.ptr);
}

std::string formatShortest(double value) {
    if (!std::isfinite(value))
        return formatFixed(value, 0);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatInteger(long long value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

namespace {

// A plain decimal ("-12.375", ".5", "7."), as content streams write nearly
// every number, read without the general parser: up to 15 digits make a
// whole number below 2^53 and the powers of ten up to 10^15 are exact, so one
// division rounds to the same double as the general parser. None for any
// other text.
std::optional<double> plainDecimal(std::string_view text) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    uint64_t whole = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15)
                return std::nullopt;
            whole = whole * 10 + static_cast<uint64_t>(c - '0');
            decimals += point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    const double v = static_cast<double>(whole) / kPowersOfTen[decimals];
    return negative ? -v : v;
}

} // namespace

std::optional<double> parseDouble(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (auto plain = plainDecimal(text))
        return plain;
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty())
        return std::nullopt;
    return v;
}

std::optional<long long> parseInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty())
        return std::nullopt;
    return v;
}

} // namespace platform
