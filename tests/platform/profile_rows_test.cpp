// Private profile files as numbered rows: what Windows users rely on when
// they read and edit INI files. The rows run against the layer on Linux
// and, in the Windows build, against the system's own profile functions;
// where the two answer differently the row gives Windows' answer beside the
// layer's (windows), and platform/API.md's "Differences" says why the layer
// keeps its own.
#include "platform/win.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

using vistrane_test::ReadFile;
using vistrane_test::TempDir;
using vistrane_test::WriteFile;

struct ReadRow {
    const char* content;  // nullptr: no file at all
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    const char* expected;
};

const ReadRow kReadRows[] = {
    /* 0 */ {nullptr, "Film", "Name", "", 260, ""},
    /* 1 */ {nullptr, "Film", "Name", "dflt", 260, "dflt"},
    /* 2 */ {"[Film]\nName=a.kfm\n", "Film", "Name", "", 260, "a.kfm"},
    /* 3 */ {"[fILm]\nnAME=a.kfm\n", "Film", "Name", "", 260, "a.kfm"},
    /* 4 */ {"  [ Film ]  \n  Name  =  a b  \n", "Film", "Name", "", 260, "a b"},
    /* 5 */ {"[Film]\nName=\"  quoted  \"\n", "Film", "Name", "", 260, "  quoted  "},
    /* 6 */ {"[Film]\nName=\"half\n", "Film", "Name", "", 260, "\"half"},
    /* 7 */ {"[Film]\n;Name=commented\n", "Film", "Name", "d", 260, "d"},
    /* 8 */ {"[Film]\n  ; Name=commented\nName=real\n", "Film", "Name", "", 260, "real"},
    /* 9 */ {"[Film]\nName=first\nName=second\n", "Film", "Name", "", 260, "first"},
    /* 10 */ {"[Film]\nName=first\n[Film]\nName=second\n", "Film", "Name", "", 260, "first"},
    /* 11 */ {"[Film]\nOther=1\n[Film]\nName=second\n", "Film", "Name", "d", 260, "d"},
    /* 12 */ {"[Film]\nName=no final newline", "Film", "Name", "", 260, "no final newline"},
    /* 13 */ {"[Film]\r\nName=crlf\r\n", "Film", "Name", "", 260, "crlf"},
    /* 14 */ {"[Film]\nName=\n", "Film", "Name", "d", 260, ""},
    /* 15 */ {"[Film]\nName=abcdef\n", "Film", "Name", "", 4, "abc"},
    /* 16 */ {"[Config]\nName=wrong section\n", "Film", "Name", "d", 260, "d"},
    /* 17 */ {"Name=before any section\n[Film]\n", "Film", "Name", "d", 260, "d"},
    /* 18 */ {"[Film]\nName only, no equals\n", "Film", "Name only, no equals", "d", 260, "d"},
    /* 19 */ {"\xEF\xBB\xBF[Film]\nName=bom\n", "Film", "Name", "", 260, "bom"},
    /* 20 */ {"[Film]\nName=a=b\n", "Film", "Name", "", 260, "a=b"},
    /* 21 */ {nullptr, "Film", "Name", "trailing   ", 260, "trailing"},
};

TEST(Profile, ReadRows)
{
    for (size_t i = 0; i < std::size(kReadRows); i++) {
        const ReadRow& r = kReadRows[i];
        TempDir dir;
        std::string file = dir.Path("t.INI");
        if (r.content) WriteFile(file, r.content);
        char buffer[300];
        memset(buffer, 0x5A, sizeof buffer);
        DWORD n = GetPrivateProfileString(r.section, r.key, r.def, buffer, r.size, file.c_str());
        EXPECT_STREQ(buffer, r.expected) << "row " << i;
        EXPECT_EQ(n, strlen(r.expected)) << "row " << i;
        EXPECT_EQ(static_cast<unsigned char>(buffer[r.size]), 0x5A) << "row " << i << ": wrote past the buffer";
    }
}

TEST(Profile, LongValueIsCutToBufferSizeLessOne)
{
    TempDir dir;
    std::string file = dir.Path("t.INI");
    WriteFile(file, "[Film]\nName=" + std::string(300, 'x') + "\n");
    char buffer[261];
    buffer[260] = 'Z';
    EXPECT_EQ(GetPrivateProfileString("Film", "Name", "", buffer, 260, file.c_str()), 259u);
    EXPECT_EQ(std::string(buffer), std::string(259, 'x'));
    EXPECT_EQ(buffer[260], 'Z');
}

struct IntRow {
    const char* content;
    int def;
    UINT expected;
    std::optional<UINT> windows = std::nullopt;  // Windows' answer, where it differs
};

const IntRow kIntRows[] = {
    /* 0 */ {nullptr, 7, 7},
    /* 1 */ {"[C]\nK=12\n", 7, 12},
    /* 2 */ {"[C]\nK=\n", 7, 7},
    /* 3 */ {"[C]\nK=abc\n", 7, 0},
    /* 4 */ {"[C]\nK=-3\n", 7, static_cast<UINT>(-3)},
    /* 5 */ {"[C]\nK=12abc\n", 7, 12},
    /* 6 */ {"[C]\nK= 42 \n", 7, 42},
    /* 7 */ {"[C]\nK=\"5\"\n", 7, 5},
    // A 16-bit program reads decimal digits only; the system reads "0x" as
    // hexadecimal.
    /* 8 */ {"[C]\nK=0x10\n", 7, 0, 16},
    /* 9 */ {"[C]\nK=+9\n", 7, 9},
    /* 10 */ {"[C]\nOther=1\n", -1, static_cast<UINT>(-1)},
    /* 11 */ {"[C]\nK=-\n", 7, 0},
};

TEST(Profile, IntRows)
{
    for (size_t i = 0; i < std::size(kIntRows); i++) {
        const IntRow& r = kIntRows[i];
        TempDir dir;
        std::string file = dir.Path("t.INI");
        if (r.content) WriteFile(file, r.content);
#ifdef _WIN32
        UINT expected = r.windows.value_or(r.expected);
#else
        UINT expected = r.expected;
#endif
        EXPECT_EQ(GetPrivateProfileInt("C", "K", r.def, file.c_str()), expected) << "row " << i;
    }
}

// On Windows every line of the file ends in CR-LF after a write; the layer
// keeps each line's own ending and gives new lines the file's (LF in a new
// file). So the system's answer is the row's with CR-LF line ends, unless
// the row gives it (windows).
struct WriteRow {
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
    const char* windows = nullptr;
};

#ifdef _WIN32
std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}
#endif

const WriteRow kWriteRows[] = {
    /* 0 new file */ {nullptr, "Film", "Name", "a.kfm", "[Film]\nName=a.kfm\n"},
    /* 1 in place */ {"[Film]\nName=old\n", "Film", "Name", "new", "[Film]\nName=new\n"},
    // The system writes the whole file again in a layout of its own: blanks
    // around '=' and blank lines go.
    /* 2 keeps spelling and blanks */
    {"; c\n[fiLM]\n  nAme = old\n", "Film", "Name", "new", "; c\n[fiLM]\n  nAme = new\n", "; c\r\n[fiLM]\r\nnAme=new\r\n"},
    /* 3 new key at end of section */
    {"[Film]\nName=a\n\n[Config]\nFast=1\n", "Film", "Other", "x", "[Film]\nName=a\nOther=x\n\n[Config]\nFast=1\n",
     "[Film]\r\nName=a\r\nOther=x\r\n[Config]\r\nFast=1\r\n"},
    /* 4 new section at the end */ {"[Film]\nName=a\n", "Config", "Fast", "1", "[Film]\nName=a\n[Config]\nFast=1\n"},
    /* 5 no final newline, new key */ {"[Film]\nName=a", "Film", "K", "v", "[Film]\nName=a\nK=v\n"},
    /* 6 no final newline, new section */ {"[Film]\nName=a", "C", "K", "v", "[Film]\nName=a\n[C]\nK=v\n"},
    /* 7 CR-LF kept */ {"[Film]\r\nName=a\r\n", "Film", "Name", "b", "[Film]\r\nName=b\r\n"},
    /* 8 CR-LF for new lines */ {"[Film]\r\nName=a\r\n", "Config", "Fast", "1", "[Film]\r\nName=a\r\n[Config]\r\nFast=1\r\n"},
    /* 9 empty value */ {"[Film]\nName=a\n", "Film", "Name", "", "[Film]\nName=\n"},
    /* 10 first duplicate */ {"[F]\nK=1\nK=2\n[F]\nK=3\n", "F", "K", "9", "[F]\nK=9\nK=2\n[F]\nK=3\n"},
    /* 11 comments and unknown keep */
    {";top\n[Unknown]\nX=y ; not a comment\n[Film]\n; about Name\nName=a\n", "Film", "Name", "b",
     ";top\n[Unknown]\nX=y ; not a comment\n[Film]\n; about Name\nName=b\n"},
    /* 12 NULL value removes the key */ {"[F]\nA=1\nB=2\n", "F", "A", nullptr, "[F]\nB=2\n"},
    /* 13 NULL key removes the section */ {"[F]\nA=1\n[G]\nB=2\n", "F", nullptr, nullptr, "[G]\nB=2\n"},
    // The layer refuses what would make other lines of the file (a value
    // with a line break, a key with '='); the system writes it.
    /* 14 newline in a value is refused */
    {"[F]\nA=1\n", "F", "A", "x\n[Evil]\nY=1", "[F]\nA=1\n", "[F]\r\nA=x\n[Evil]\nY=1\r\n"},
    /* 15 '=' in a key is refused */ {"[F]\nA=1\n", "F", "A=B", "1", "[F]\nA=1\n", "[F]\r\nA=1\r\nA=B=1\r\n"},
    /* 16 blank lines at section end */
    {"[F]\nA=1\n\n\n[G]\n", "F", "B", "2", "[F]\nA=1\nB=2\n\n\n[G]\n", "[F]\r\nA=1\r\nB=2\r\n[G]\r\n"},
    /* 17 empty section */ {"[F]\n[G]\n", "F", "B", "2", "[F]\nB=2\n[G]\n"},
};

TEST(Profile, WriteRows)
{
    for (size_t i = 0; i < std::size(kWriteRows); i++) {
        const WriteRow& r = kWriteRows[i];
        TempDir dir;
        std::string file = dir.Path("t.INI");
        if (r.before) WriteFile(file, r.before);
        WritePrivateProfileString(r.section, r.key, r.value, file.c_str());
#ifdef _WIN32
        std::string expected = r.windows ? std::string(r.windows) : WithCrLf(r.after);
#else
        std::string expected = r.after;
#endif
        EXPECT_EQ(ReadFile(file), expected) << "row " << i;
    }
}

}  // namespace
