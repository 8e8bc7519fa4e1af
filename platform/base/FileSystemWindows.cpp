// Files on Windows: every name reaches the system as UTF-16 through the wide functions, so any
// picture name works whatever the system's ANSI code page is. A save writes a temporary file in
// the target's folder and moves it over the old file only once it is complete and flushed.

#include "platform/base/FileSystem.h"

#include "platform/base/Exception.h"
#include "platform/base/WideText.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : FHandle(handle) { }
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept : FHandle(std::exchange(other.FHandle, INVALID_HANDLE_VALUE)) { }
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            FHandle = std::exchange(other.FHandle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }

    HANDLE Get() const { return FHandle; }
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    bool Close()
    {
        if (!Valid())
            return true;
        BOOL ok = ::CloseHandle(FHandle);
        FHandle = INVALID_HANDLE_VALUE;
        return ok != FALSE;
    }

private:
    HANDLE FHandle;
};

// The temporary of a save: deleted again unless it was moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::wstring path) : FPath(std::move(path)) { }
    ~TemporaryFile()
    {
        if (!FPath.empty())
            ::DeleteFileW(FPath.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::wstring& Path() const { return FPath; }
    void Keep() { FPath.clear(); }

private:
    std::wstring FPath;
};

// The name as the system's file functions take it. A path that reaches the system's old length
// limit (MAX_PATH, 260 characters), or whose save's temporary (ten characters more) would, goes
// as a full path behind the verbatim prefix (\\?\), which lifts the limit; since that prefix
// also turns off the system's own clean-up of the name (the folder of a relative name, slashes
// for backslashes, the "." and ".." steps), the name is made full and clean first. Shorter names
// go as they are.
std::wstring SystemName(const std::wstring& name)
{
    constexpr size_t reserve = 10; // ".~NNNNNNNN"
    const std::wstring verbatim = L"\\\\?\\", device = L"\\\\.\\";
    if (name.size() + reserve < MAX_PATH || name.rfind(verbatim, 0) == 0 || name.rfind(device, 0) == 0)
        return name;
    DWORD n = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return name;
    std::wstring full(n, L'\0');
    n = ::GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size())
        return name;
    full.resize(n);
    if (full.size() + reserve < MAX_PATH || full.rfind(verbatim, 0) == 0 || full.rfind(device, 0) == 0)
        return full;
    if (full.rfind(L"\\\\", 0) == 0)
        return verbatim + L"UNC" + full.substr(1); // a share: \\?\UNC\server\share\...
    return verbatim + full;
}

std::wstring SystemName(const AnsiString& name)
{
    return SystemName(ActiveToWide(name));
}

// Opens name for reading (or only for its attributes) when it is a regular file on a disk: a
// folder, a device (CON, NUL, COM1) or a pipe is never opened as a file.
FileHandle OpenRegularFile(const std::wstring& name, DWORD access, ULONGLONG& size)
{
    FileHandle file(::CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid())
        return FileHandle();
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.Get(), &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileHandle();
    size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return file;
}

// The name that the file functions use for name: itself, or itself without one trailing blank.
FileHandle FindRegularFile(const AnsiString& name, DWORD access, ULONGLONG& size)
{
    FileHandle file = OpenRegularFile(SystemName(name), access, size);
    if (!file.Valid() && !name.empty() && name.back() == ' ')
        file = OpenRegularFile(SystemName(name.substr(0, name.size() - 1)), access, size);
    return file;
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// name + ".~NNNNNNNN" in name's folder; a very long file name is shortened so that the
// temporary's name still fits in a folder entry.
std::wstring TemporaryName(const std::wstring& name, unsigned attempt)
{
    constexpr size_t maxEntry = 255;
    wchar_t suffix[16];
    ::wsprintfW(suffix, L".~%08X", static_cast<unsigned>(::GetCurrentProcessId() * 2654435761u + attempt));
    size_t baseStart = name.size();
    while (baseStart > 0 && !IsSeparator(name[baseStart - 1]) && name[baseStart - 1] != L':')
        --baseStart;
    std::wstring base = name.substr(baseStart);
    const size_t suffixLength = std::wstring(suffix).size();
    if (base.size() + suffixLength > maxEntry)
        base.resize(maxEntry - suffixLength);
    return name.substr(0, baseStart) + base + suffix;
}

// The path that an existing name finally names (a symbolic link is written through to its
// target); the name itself when the system cannot tell.
std::wstring FinalPath(const std::wstring& name, HANDLE file)
{
    DWORD n = ::GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
    if (n == 0)
        return name;
    std::wstring path(n, L'\0');
    n = ::GetFinalPathNameByHandleW(file, path.data(), n, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= path.size())
        return name;
    path.resize(n);
    return path;
}

} // namespace

bool FileExists(const AnsiString& name)
{
    ULONGLONG size = 0;
    return FindRegularFile(name, FILE_READ_ATTRIBUTES, size).Valid();
}

std::int64_t FileSize(const AnsiString& name)
{
    ULONGLONG size = 0;
    if (!FindRegularFile(name, FILE_READ_ATTRIBUTES, size).Valid())
        return -1;
    return static_cast<std::int64_t>(size);
}

std::vector<std::uint8_t> ReadFileBytes(const AnsiString& name, std::uint64_t maxBytes)
{
    ULONGLONG size = 0;
    FileHandle file = FindRegularFile(name, GENERIC_READ, size);
    if (!file.Valid())
        throw EFOpenError(name);
    if (size > maxBytes)
        throw EInvalidGraphic();
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<size_t>(size));
    // The file may have grown or shrunk since its size was read; whatever it holds must still fit
    // in maxBytes.
    std::uint8_t chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr))
            throw EFOpenError(name);
        if (got == 0)
            return data;
        if (data.size() + got > maxBytes)
            throw EInvalidGraphic();
        data.insert(data.end(), chunk, chunk + got);
    }
}

void WriteFileAtomically(const AnsiString& name, std::span<const std::uint8_t> data)
{
    if (name.empty() || name.back() == '\\' || name.back() == '/' || name.back() == ':')
        throw EFCreateError(name);
    std::wstring path = SystemName(name);
    DWORD keptAttributes = 0;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        ULONGLONG size = 0;
        FileHandle existing = OpenRegularFile(path, FILE_READ_ATTRIBUTES, size);
        if (!existing.Valid())
            throw EFCreateError(name);
        path = FinalPath(path, existing.Get());
        // The replacement keeps what the user had marked on the old file.
        keptAttributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    }

    std::wstring temporaryName;
    FileHandle file;
    for (unsigned attempt = 0; attempt < 100 && !file.Valid(); ++attempt) {
        temporaryName = TemporaryName(path, attempt);
        file = FileHandle(::CreateFileW(temporaryName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid() && ::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
            throw EFCreateError(name);
    }
    if (!file.Valid())
        throw EFCreateError(name);
    TemporaryFile temporary(temporaryName);

    bool ok = true;
    size_t done = 0;
    while (ok && done < data.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20));
        DWORD written = 0;
        ok = ::WriteFile(file.Get(), data.data() + done, chunk, &written, nullptr) && written > 0;
        done += written;
    }
    ok = ok && ::FlushFileBuffers(file.Get());
    ok = file.Close() && ok;
    if (ok && keptAttributes)
        ::SetFileAttributesW(temporary.Path().c_str(), keptAttributes);
    if (!ok || !::MoveFileExW(temporary.Path().c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw EFCreateError(name);
    temporary.Keep();
}

std::FILE* OpenFile(const AnsiString& name, const char* mode)
{
    return ::_wfopen(SystemName(name).c_str(), ActiveToWide(mode).c_str());
}

std::wstring SystemFileName(const AnsiString& name)
{
    return SystemName(name);
}
