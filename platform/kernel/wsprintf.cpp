// wsprintf, wvsprintf (user)
#include "platform/kernel/kernel.h"

#include <cstring>
#include <string>

namespace {

// Appends to the output while there is room for it and the terminator.
class Writer {
public:
    // A size of 0 is allowed and leaves the buffer untouched, so only then may the pointer be
    // null.
    Writer(char* buffer, size_t size) : m_buffer(buffer), m_size(size) {}

    void Put(char c)
    {
        // One byte stays reserved for the terminator: a size of 4 takes three characters, and
        // later ones are dropped silently.
        if (m_size && m_count + 1 < m_size) m_buffer[m_count++] = c;
    }
    void Put(const std::string& s)
    {
        for (char c : s) Put(c);
    }
    void Pad(size_t n, char c)
    {
        while (n--) Put(c);
    }
    int Finish()
    {
        if (m_size) m_buffer[m_count] = '\0';
        // Counts the characters stored, not those the full text needed: "abcdef" into a size of 4
        // returns 3.
        return static_cast<int>(m_count);
    }

private:
    char* m_buffer;
    size_t m_size;
    size_t m_count = 0;
};

std::string Digits(unsigned long long v, unsigned base, bool upper)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // The body runs before the test so that 0 gives "0". Digits come out lowest first and go in at
    // the front: 26 in base 16 yields 'a', then '1' before it.
    do {
        out.insert(out.begin(), set[v % base]);
        v /= base;
    } while (v);
    return out;
}

long long AsSigned(const WsprintfArg& a, bool isLong)
{
    long long v = a.kind == WsprintfArg::Kind::Signed ? a.s : static_cast<long long>(a.u);
    // int and LONG are both 32 bits wide for the layer.
    (void)isLong;
    // Keeps the low 32 bits and reads them as signed, so an unsigned 4294967295 becomes -1.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

unsigned long long AsUnsigned(const WsprintfArg& a, bool isLong)
{
    unsigned long long v = a.kind == WsprintfArg::Kind::Signed ? static_cast<unsigned long long>(a.s) : a.u;
    (void)isLong;
    // The reverse of AsSigned: a signed -1 becomes 4294967295, which prints in hex as ffffffff.
    return static_cast<uint32_t>(v);
}

}  // namespace

int wvsprintf(char* buffer, size_t size, const char* format, std::initializer_list<WsprintfArg> args)
{
    Writer out(buffer, size);
    const WsprintfArg* arg = args.begin();
    const WsprintfArg* end = args.end();
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        ++p;
        if (*p == '%') {
            out.Put('%');
            continue;
        }
        bool left = false, zero = false;
        // Flags may repeat and come in either order. Leading zeros are used up here, so "%08d"
        // sets zero and leaves 8 as the width.
        for (;; ++p) {
            if (*p == '-')
                left = true;
            else if (*p == '0')
                zero = true;
            else
                break;
        }
        size_t width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + static_cast<size_t>(*p++ - '0');
        if (width > 1024) width = 1024;
        // -1 means no precision was given; a lone '.' means 0, which makes %s print nothing. Only
        // %s uses the value.
        long precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
        }
        bool isLong = false;
        if (*p == 'l') {
            isLong = true;
            ++p;
        }
        // The format ended inside a conversion. Leaving now keeps the loop's ++p from stepping
        // past the terminator.
        if (!*p) break;
        char conv = *p;
        std::string body;
        bool negative = false;
        // Once the arguments run out, or when the kind doesn't suit the conversion, the body stays
        // empty but is still padded to the width. An unsuitable argument is used up all the same.
        const WsprintfArg* a = arg < end ? arg++ : nullptr;
        switch (conv) {
        case 'd':
        case 'i':
            if (a && a->kind != WsprintfArg::Kind::String) {
                long long v = AsSigned(*a, isLong);
                negative = v < 0;
                // The magnitude is taken in unsigned arithmetic and the sign kept apart, so that
                // zero padding can go between them.
                body = Digits(negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v), 10, false);
            }
            break;
        case 'u':
            if (a && a->kind != WsprintfArg::Kind::String) body = Digits(AsUnsigned(*a, isLong), 10, false);
            break;
        case 'x':
        case 'X':
            if (a && a->kind != WsprintfArg::Kind::String) body = Digits(AsUnsigned(*a, isLong), 16, conv == 'X');
            break;
        case 'c':
            if (a && a->kind != WsprintfArg::Kind::String) body = std::string(1, static_cast<char>(AsUnsigned(*a, false)));
            break;
        case 's':
            if (a && a->kind == WsprintfArg::Kind::String && a->str) {
                size_t n = std::strlen(a->str);
                // Precision only shortens the string. It must be terminated even so, because
                // strlen has already run over it.
                if (precision >= 0 && static_cast<size_t>(precision) < n) n = static_cast<size_t>(precision);
                body.assign(a->str, n);
            }
            break;
        default:
            // Unknown conversion: written as it stands, consuming nothing.
            if (a) --arg;
            out.Put('%');
            out.Put(conv);
            // Continues the format loop, not the switch, so the padding below is skipped.
            continue;
        }
        // The sign counts towards the width: -42 under "%05d" has length 3 and pad 2, giving
        // "-0042".
        size_t len = body.size() + (negative ? 1 : 0);
        size_t pad = width > len ? width - len : 0;
        // Left alignment wins over the zero flag, since zeros after a number would change its
        // value.
        if (left) {
            if (negative) out.Put('-');
            out.Put(body);
            out.Pad(pad, ' ');
        } else if (zero && conv != 's' && conv != 'c') {
            if (negative) out.Put('-');
            out.Pad(pad, '0');
            out.Put(body);
        } else {
            out.Pad(pad, ' ');
            if (negative) out.Put('-');
            out.Put(body);
        }
    }
    return out.Finish();
}
