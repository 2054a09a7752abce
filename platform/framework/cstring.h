// CString (framework): a string of bytes, as the program uses it.
#pragma once

#include "platform/wintypes.h"

#include <string>

// Wraps a std::string behind an interface with int lengths and positions, and converts implicitly
// to and from C strings. NULL pointers are taken as empty text on construction, assignment,
// joining and comparison. The length is stored rather than found by a terminator, so a string may
// hold NULs inside, though code that reads it through the const char* conversion stops at the
// first one.
class CString {
public:
    CString() = default;
    CString(const char* s) : m_text(s ? s : "") {}
    // Copies exactly length bytes, NULs included, so s must have that many readable; a negative
    // length gives an empty string.
    CString(const char* s, int length) : m_text(s ? std::string(s, static_cast<size_t>(length < 0 ? 0 : length)) : std::string()) {}
    CString(const std::string& s) : m_text(s) {}
    CString(char c, int repeat = 1) : m_text(static_cast<size_t>(repeat < 0 ? 0 : repeat), c) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    // The pointer belongs to this object and may dangle once the string is changed or destroyed.
    operator const char*() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }

    // at() throws std::out_of_range for a bad index. A negative one turns into a huge size_t and
    // throws too, as does the index equal to the length, so the terminator cannot be read here.
    char GetAt(int i) const { return m_text.at(static_cast<size_t>(i)); }
    char operator[](int i) const { return GetAt(i); }
    void SetAt(int i, char c) { m_text.at(static_cast<size_t>(i)) = c; }

    CString& operator=(const char* s)
    {
        m_text = s ? s : "";
        return *this;
    }
    CString& operator+=(const CString& s)
    {
        m_text += s.m_text;
        return *this;
    }
    CString& operator+=(const char* s)
    {
        if (s) m_text += s;
        return *this;
    }
    CString& operator+=(char c)
    {
        m_text += c;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_text + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_text); }

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    // This comparison stops at the first NUL, while the one between two CStrings covers the full
    // length.
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }

    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    int Find(char c) const;
    int Find(const char* s) const;
    int ReverseFind(char c) const;
    void MakeUpper();
    void MakeLower();

    // A writable buffer of at least minLength characters plus the
    // terminator; ReleaseBuffer ends the string at newLength, or at its
    // first '\0' when newLength is -1.
    char* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

private:
    std::string m_text;
};
