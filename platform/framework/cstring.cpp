// CString (framework)
#include "platform/framework/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

// Compares, cuts, searches and edits the bytes of m_text. The cutting methods clamp their
// arguments and return new strings, while the case and buffer methods change the object in place.
// GetBuffer and ReleaseBuffer form a pair: the first makes room for outside writes, the second
// sets the length afterwards.
int CString::Compare(const char* s) const { return std::strcmp(m_text.c_str(), s ? s : ""); }

int CString::CompareNoCase(const char* s) const { return strcasecmp(m_text.c_str(), s ? s : ""); }

CString CString::Left(int count) const
{
    if (count <= 0) return CString();
    return CString(m_text.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    // A negative start moves to 0 without reducing count: Mid(-2, 3) of "abcdef" is "abc".
    if (first < 0) first = 0;
    if (count <= 0 || first >= GetLength()) return CString();
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const
{
    if (count <= 0) return CString();
    if (count >= GetLength()) return *this;
    // Here count is below the length, so the subtraction cannot wrap: Right(2) of "abcdef" starts
    // at 4.
    return CString(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}

int CString::Find(char c) const
{
    size_t p = m_text.find(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* s) const
{
    // NULL searches as an empty string, which is found at 0.
    size_t p = m_text.find(s ? s : "");
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char c) const
{
    size_t p = m_text.rfind(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

void CString::MakeUpper()
{
    // The unsigned char parameter matters because toupper is undefined for negative values other
    // than EOF.
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

void CString::MakeLower()
{
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

char* CString::GetBuffer(int minLength)
{
    size_t n = minLength < 0 ? 0 : static_cast<size_t>(minLength);
    if (m_text.size() < n) m_text.resize(n, '\0');
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    size_t n = newLength < 0 ? std::strlen(m_text.c_str()) : static_cast<size_t>(newLength);
    // Without this limit, resize would lengthen the string with NULs.
    if (n > m_text.size()) n = m_text.size();
    m_text.resize(n);
}
