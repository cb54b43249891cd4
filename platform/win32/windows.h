// The Win32 calls, types and constants the program uses, over SDL2 and POSIX.
// Only what the program calls is here; values are the documented Win32 ones.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int INT;
typedef unsigned int UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint64_t ULONGLONG;
typedef int64_t LONGLONG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t DWORD_PTR;
typedef intptr_t LONG_PTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD* LPDWORD;
typedef LONG HRESULT;

// COM-style result codes, shared by the layers whose objects return them.
#define S_OK (static_cast<HRESULT>(0))
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001u))
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000Eu))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define WINAPI
#define CALLBACK
#define APIENTRY

// Every kernel object (mutex, thread, event) derives from this record;
// CloseHandle destroys it through its virtual destructor.
struct Win32Object {
    virtual ~Win32Object() = default;
};
typedef Win32Object* HANDLE;

struct Win32Window;
typedef Win32Window* HWND;
struct Win32Instance;
typedef Win32Instance* HINSTANCE;
typedef HINSTANCE HMODULE;
struct Win32Icon;
typedef Win32Icon* HICON;
struct Win32Cursor;
typedef Win32Cursor* HCURSOR;
struct Win32Brush;
typedef Win32Brush* HBRUSH;
struct Win32Menu;
typedef Win32Menu* HMENU;
struct Win32Drop;
typedef Win32Drop* HDROP;

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INFINITE 0xFFFFFFFFu

#define ERROR_SUCCESS 0u
#define ERROR_ALREADY_EXISTS 183u

DWORD GetLastError();
void SetLastError(DWORD error);
BOOL CloseHandle(HANDLE handle);

typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
} LARGE_INTEGER;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

#include "platform/win32/win32_display.h"
#include "platform/win32/win32_thread.h"
#include "platform/win32/win32_window.h"
#include "platform/win32/win32_window_pos.h"
