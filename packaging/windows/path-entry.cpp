// Adds a folder to the system PATH, or removes it, for the installer and its uninstaller.
//
//   path-entry add FOLDER      appends FOLDER to the machine's Path unless it is there already
//   path-entry remove FOLDER   removes every entry equal to FOLDER, keeping all others as they are
//
// Entries are compared without regard to case or a trailing backslash. The value keeps its
// type (REG_EXPAND_SZ when it is new) and may have any length. Programs started afterwards
// see the change: every top-level window is told that the environment changed. Exit status 0
// done (also when there was nothing to do), 1 the registry could not be read or written,
// 64 usage.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* EnvironmentKey =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

std::wstring Normalised(std::wstring entry) {
  while (entry.size() > 1 && (entry.back() == L'\\' || entry.back() == L'/')) entry.pop_back();
  return entry;
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
  const std::wstring x = Normalised(a), y = Normalised(b);
  return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(),
                              static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
}

std::vector<std::wstring> Split(const std::wstring& path) {
  std::vector<std::wstring> entries;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    entries.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

int Fail(const wchar_t* what, LSTATUS status) {
  std::fwprintf(stderr, L"path-entry: cannot %ls the system Path (error %ld)\n", what,
                static_cast<long>(status));
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 || (std::wcscmp(argv[1], L"add") != 0 && std::wcscmp(argv[1], L"remove") != 0) ||
      argv[2][0] == L'\0' || std::wcschr(argv[2], L';')) {
    std::fwprintf(stderr, L"usage: path-entry add|remove FOLDER\n");
    return 64;
  }
  const bool add = std::wcscmp(argv[1], L"add") == 0;
  const std::wstring folder = argv[2];

  HKEY key;
  LSTATUS status =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, EnvironmentKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
  if (status != ERROR_SUCCESS) return Fail(L"open", status);

  DWORD type = REG_EXPAND_SZ;
  std::wstring path;
  DWORD bytes = 0;
  status = RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &bytes);
  if (status == ERROR_FILE_NOT_FOUND) {
    type = REG_EXPAND_SZ;
  } else {
    // The value may grow between the two calls: ask again until it fits.
    std::vector<wchar_t> buffer;
    do {
      buffer.assign(bytes / sizeof(wchar_t) + 1, L'\0');
      bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
      status = RegQueryValueExW(key, L"Path", nullptr, &type,
                                reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    } while (status == ERROR_MORE_DATA);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
      RegCloseKey(key);
      return Fail(L"read", status == ERROR_SUCCESS ? ERROR_INVALID_DATA : status);
    }
    path.assign(buffer.data(), wcsnlen(buffer.data(), bytes / sizeof(wchar_t)));
  }

  std::wstring updated;
  bool changed = false;
  if (add) {
    bool present = false;
    for (const std::wstring& entry : Split(path)) present = present || SameFolder(entry, folder);
    if (!present) {
      updated = path;
      if (!updated.empty() && updated.back() != L';') updated += L';';
      updated += folder;
      changed = true;
    }
  } else {
    bool first = true;
    for (const std::wstring& entry : Split(path)) {
      if (!entry.empty() && SameFolder(entry, folder)) {
        changed = true;
        continue;
      }
      if (!first) updated += L';';
      updated += entry;
      first = false;
    }
  }
  if (changed) {
    status = RegSetValueExW(key, L"Path", 0, type, reinterpret_cast<const BYTE*>(updated.c_str()),
                            static_cast<DWORD>((updated.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) {
      RegCloseKey(key);
      return Fail(L"write", status);
    }
  }
  RegCloseKey(key);
  if (changed) {
    DWORD_PTR result;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 5000, &result);
  }
  return 0;
}
