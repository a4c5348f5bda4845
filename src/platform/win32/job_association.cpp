#include "platform/job_association.h"

#include <windows.h>
// These need windows.h before them.
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>

#include "platform/program_paths.h"
#include "platform/win32/com_scope.h"
#include "platform/win32/wide_text.h"

namespace vm {
namespace {

// The longest default value the query reads, in bytes.
constexpr DWORD kMaxQueriedBytes = 1024;

HKEY Hive(const AssociationKey& key) {
    return key.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::wstring SubKey(const AssociationKey& key, std::string_view name) {
    std::string path = key.classesKey;
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return WideText(path + std::string(name));
}

// Creates or opens `name` and sets its default value. The result of the
// creation decides; setting the value is not checked.
LSTATUS WriteDefaultValue(const AssociationKey& key, std::string_view name,
                          std::string_view value) {
    HKEY handle = nullptr;
    const LSTATUS result =
        ::RegCreateKeyExW(Hive(key), SubKey(key, name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, &handle, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    // The byte length of the characters, without the terminating zero; the
    // registry reads such a value back terminated all the same.
    const std::wstring text = WideText(value);
    ::RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    ::RegCloseKey(handle);
    return ERROR_SUCCESS;
}

LSTATUS DeleteKey(const AssociationKey& key, std::string_view name) {
    return ::RegDeleteKeyW(Hive(key), SubKey(key, name).c_str());
}

// The default value of a key as read through `root`; empty when there is
// none or it is not a string of at most kMaxQueriedBytes.
std::string ReadDefaultValue(HKEY root, const std::wstring& name) {
    wchar_t buffer[kMaxQueriedBytes / sizeof(wchar_t) + 1] = {};
    DWORD bytes = kMaxQueriedBytes;
    DWORD type = 0;
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(root, name.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return {};
    const LSTATUS result = ::RegQueryValueExW(handle, nullptr, nullptr, &type,
                                              reinterpret_cast<BYTE*>(buffer), &bytes);
    ::RegCloseKey(handle);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    // The value need not end in a zero.
    std::wstring_view text(buffer, bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.remove_suffix(1);
    return Utf8Text(text);
}

bool QueryThrough(HKEY root, const std::wstring& prefix) {
    if (ReadDefaultValue(root, prefix + WideText(kJobExtensionKey)) != kJobClass)
        return false;
    return !ReadDefaultValue(root, prefix + WideText(kJobClass)).empty();
}

// The shell caches associations; it is told when they change.
void NotifyShell() {
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

// Whether the process's token is a member of the local Administrators
// group, which holds only for an elevated process.
bool IsElevatedAdministrator() {
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!::AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                    DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    if (!::CheckTokenMembership(nullptr, administrators, &member))
        member = FALSE;
    ::FreeSid(administrators);
    return member != FALSE;
}

// Runs Extbinder.exe beside the program elevated ("runas", hidden, without
// the shell's error dialogs), waits for it and returns its exit code, or the
// system's error code when it could not be started.
int RunElevatedHelper(bool on, const std::string& programPath) {
    const ComScope com;
    const std::wstring helper = WideText(ProgramDirectory() + "Extbinder.exe");
    const std::wstring parameters =
        WideText(std::string(on ? "Create" : "Delete") + " \"" + programPath + "\"");
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"runas";
    info.lpFile = helper.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    if (!::ShellExecuteExW(&info))
        return static_cast<int>(::GetLastError());
    if (info.hProcess == nullptr)
        return ERROR_INVALID_HANDLE;
    ::WaitForSingleObject(info.hProcess, INFINITE);
    DWORD exitCode = 0;
    const bool known = ::GetExitCodeProcess(info.hProcess, &exitCode) != 0;
    const DWORD error = ::GetLastError();
    ::CloseHandle(info.hProcess);
    return known ? static_cast<int>(exitCode) : static_cast<int>(error);
}

}  // namespace

AssociationKey UserAssociationKey() {
    return {false, "Software\\Classes"};
}

AssociationKey SystemAssociationKey() {
    return {true, "Software\\Classes"};
}

bool WritesSystemAssociation() {
    const char* scope = std::getenv(kAssociationScopeVariable);
    return scope == nullptr || std::string_view(scope) != "user";
}

std::string AssociationCommandValue(std::string_view programPath) {
    return std::string(programPath) + " \"%1\"";
}

std::string AssociationIconValue(std::string_view programPath) {
    return std::string(programPath) + ",1";
}

int CreateJobAssociation(const std::string& programPath, const AssociationKey& key) {
    const std::string command = AssociationCommandValue(programPath);
    const std::string icon = AssociationIconValue(programPath);
    const std::string commandKey = std::string(kJobClass) + "\\shell\\open\\command";
    const std::string iconKey = std::string(kJobClass) + "\\DefaultIcon";
    const std::pair<std::string_view, std::string_view> entries[] = {
        {kJobExtensionKey, kJobClass},
        {kJobClass, kJobClassName},
        {commandKey, command},
        {iconKey, icon},
    };
    for (const auto& [name, value] : entries) {
        if (const LSTATUS result = WriteDefaultValue(key, name, value); result != ERROR_SUCCESS)
            return static_cast<int>(result);
    }
    NotifyShell();
    return 0;
}

int DeleteJobAssociation(const AssociationKey& key) {
    if (const LSTATUS result = DeleteKey(key, kJobExtensionKey); result != ERROR_SUCCESS)
        return static_cast<int>(result);
    // A key with sub-keys cannot be deleted: the deepest go first, and
    // their results do not count.
    const std::string jobClass = kJobClass;
    for (const std::string& name : {jobClass + "\\DefaultIcon", jobClass + "\\shell\\open\\command",
                                    jobClass + "\\shell\\open", jobClass + "\\shell"})
        DeleteKey(key, name);
    const LSTATUS result = DeleteKey(key, kJobClass);
    NotifyShell();
    return static_cast<int>(result);
}

bool QueryJobAssociation(const AssociationKey& key) {
    return QueryThrough(Hive(key), SubKey(key, ""));
}

bool QueryJobAssociation(const std::string&) {
    return QueryThrough(HKEY_CLASSES_ROOT, L"");
}

bool QueryJobAssociation() {
    return QueryJobAssociation(ProgramPath());
}

int ChangeJobAssociation(bool on, bool systemWide) {
    const std::string programPath = ProgramPath();
    if (!systemWide || IsElevatedAdministrator()) {
        const AssociationKey key = systemWide ? SystemAssociationKey() : UserAssociationKey();
        return on ? CreateJobAssociation(programPath, key) : DeleteJobAssociation(key);
    }
    return RunElevatedHelper(on, programPath);
}

}  // namespace vm
