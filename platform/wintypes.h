// Basic types, handles and constants of the Windows-style layer.
//
// The program was written for a 16-bit system. The layer keeps the sizes
// that the program's data depends on: WORD, DWORD, LONG, POINT and RECT have
// their 16-bit-system sizes (POINT and RECT hold 16-bit coordinates). Types
// that only carry values between calls (BOOL, UINT, WPARAM, LPARAM, LRESULT)
// are as wide as this machine's int or pointer, so that a handle fits in a
// WPARAM. Where the program itself needs a 16-bit integer it says so with
// int16_t / uint16_t.
#pragma once

#include <cstddef>
#include <cstdint>

// On Windows the layer's names live in a namespace of their own, w16, so
// that the layer's Windows files (platform/win32/) can see them beside the
// system's own headers; everywhere else they are seen as global names
// through the using-directive at the end of this file. On Linux they are
// global names.
#ifdef _WIN32
#define VISTRANE_LAYER_BEGIN namespace w16 {
#define VISTRANE_LAYER_END }
#else
#define VISTRANE_LAYER_BEGIN
#define VISTRANE_LAYER_END
#endif

VISTRANE_LAYER_BEGIN

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int;
using UINT = unsigned int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPCTSTR = const char*;
using LPVOID = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are distinct opaque pointer types, so that passing the wrong kind
// of handle does not compile.
#define VISTRANE_DECLARE_HANDLE(name) \
    struct name##__;                  \
    using name = name##__*

VISTRANE_DECLARE_HANDLE(HGLOBAL);
VISTRANE_DECLARE_HANDLE(HLOCAL);
VISTRANE_DECLARE_HANDLE(HINSTANCE);
VISTRANE_DECLARE_HANDLE(HWND);
VISTRANE_DECLARE_HANDLE(HDC);
struct HGDIOBJ__ {};
using HGDIOBJ = HGDIOBJ__*;
VISTRANE_DECLARE_HANDLE(HCURSOR);
VISTRANE_DECLARE_HANDLE(HICON);
VISTRANE_DECLARE_HANDLE(HMENU);

// GDI objects share one handle space: each kind converts to HGDIOBJ.
struct HBRUSH__ : HGDIOBJ__ {};
struct HPALETTE__ : HGDIOBJ__ {};
using HBRUSH = HBRUSH__*;
using HPALETTE = HPALETTE__*;

using HMODULE = HINSTANCE;
using HTASK = HINSTANCE;

struct POINT {
    int16_t x;
    int16_t y;
};

struct RECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr UINT MAX_PATH = 260;

VISTRANE_LAYER_END

// Only platform/win32/ defines VISTRANE_WIN32_SHIM: its files name the
// layer's types as w16:: and the system's as ::.
#if defined(_WIN32) && !defined(VISTRANE_WIN32_SHIM)
namespace w16 {}
using namespace w16;
#endif
