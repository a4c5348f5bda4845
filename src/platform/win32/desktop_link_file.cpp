/*
 * Writes Windows shell links (.lnk) for the desktop. WriteDesktopLink creates a ShellLink object
 * under COM, sets the program, arguments, description, working directory and icon on it, and saves
 * it through its IPersistFile interface. ComPointer releases each interface when it goes out of
 * scope, and ErrorCode turns any failed HRESULT into the system error code returned.
 */
#include "platform/desktop_link_file.h"

#include <windows.h>
// These need windows.h before them.
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/error_codes.h"
#include "platform/win32/com_scope.h"
#include "platform/win32/known_folder.h"
#include "platform/win32/wide_text.h"

namespace vm {
namespace {

// The program file's second icon, as the association shows job files.
constexpr int kIconIndex = 1;

// Releases a COM interface with the object.
template <class Interface>
class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer() {
        if (pointer_ != nullptr)
            pointer_->Release();
    }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;

    Interface* operator->() const { return pointer_; }
    // Gives CoCreateInstance or QueryInterface the slot to fill; each use here is on a fresh,
    // empty ComPointer.
    void** OutVoid() { return reinterpret_cast<void**>(&pointer_); }

private:
    Interface* pointer_ = nullptr;
};

// A failed COM call's system error code (the code of a Win32 HRESULT).
int ErrorCode(HRESULT result) {
    // An HRESULT made from a Win32 error carries that code in its low 16 bits.
    if (HRESULT_FACILITY(result) == FACILITY_WIN32)
        return HRESULT_CODE(result);
    return result == E_ACCESSDENIED ? err::kAccessDenied : static_cast<int>(ERROR_GEN_FAILURE);
}

}  // namespace

std::string_view DesktopLinkExtension() {
    return ".lnk";
}

// No escaping is needed, since the argument cannot hold a quote.
std::string QuoteLinkArgument(std::string_view argument) {
    // A Windows path holds no double quote.
    return '"' + std::string(argument) + '"';
}

int WriteDesktopLink(const std::string& path, const DesktopLinkFile& link) {
    // Declared before the ComPointers, so it is destroyed after them: every interface is released
    // while COM is still initialised.
    const ComScope com;
    if (!com.IsUsable())
        return ERROR_GEN_FAILURE;
    ComPointer<IShellLinkW> shellLink;
    HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IShellLinkW, shellLink.OutVoid());
    if (FAILED(result))
        return ErrorCode(result);
    const std::wstring program = WideText(link.program);
    const std::wstring arguments = WideText(link.arguments);
    const std::wstring description = WideText(link.description);
    const std::wstring directory = WideText(link.workingDirectory);
    // Each setter runs only while all before it succeeded, so the code returned is the one of the
    // first failure.
    result = shellLink->SetPath(program.c_str());
    if (SUCCEEDED(result))
        result = shellLink->SetArguments(arguments.c_str());
    if (SUCCEEDED(result) && !description.empty())
        result = shellLink->SetDescription(description.c_str());
    // The window in its current size and position.
    if (SUCCEEDED(result))
        result = shellLink->SetShowCmd(SW_SHOW);
    if (SUCCEEDED(result) && !directory.empty())
        result = shellLink->SetWorkingDirectory(directory.c_str());
    // The icon comes from the program file itself; without a program no icon is set.
    if (SUCCEEDED(result) && !program.empty())
        result = shellLink->SetIconLocation(program.c_str(), kIconIndex);
    if (FAILED(result))
        return ErrorCode(result);
    ComPointer<IPersistFile> file;
    result = shellLink->QueryInterface(IID_IPersistFile, file.OutVoid());
    if (SUCCEEDED(result))
        result = file->Save(WideText(path).c_str(), TRUE);
    return FAILED(result) ? ErrorCode(result) : 0;
}

std::string UserDesktopDirectory() {
    return KnownFolderPath(FOLDERID_Desktop, true);
}

}  // namespace vm
