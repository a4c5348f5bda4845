#include "platform/process.h"

#include <windows.h>
// These need windows.h before them.
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/error_codes.h"
#include "platform/win32/com_scope.h"
#include "platform/win32/command_line.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

// The exit code of a process that Kill ended, as if by SIGKILL.
constexpr int kKillSignal = 9;
constexpr DWORD kKilledExitCode = 128 + kKillSignal;
// Enough for the input of a helper (CProcess::Start asks for at most 4 KiB).
constexpr DWORD kMinimumPipeBuffer = 4096;

int LastError() {
    return static_cast<int>(::GetLastError());
}

void CloseOnce(void*& handle) {
    if (handle != nullptr)
        ::CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
}

// Handles that close when they go out of scope, unless released.
class HandleList {
public:
    HandleList() = default;
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;
    ~HandleList() {
        for (HANDLE handle : handles_)
            ::CloseHandle(handle);
    }
    HANDLE Add(HANDLE handle) {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            handles_.push_back(handle);
        return handle;
    }
    // Takes `handle` out of the list: the caller closes it.
    HANDLE Release(HANDLE handle) {
        handles_.erase(std::remove(handles_.begin(), handles_.end(), handle), handles_.end());
        return handle;
    }

private:
    std::vector<HANDLE> handles_;
};

SECURITY_ATTRIBUTES Inheritable() {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return attributes;
}

HANDLE OpenNullDevice(bool write) {
    SECURITY_ATTRIBUTES attributes = Inheritable();
    return ::CreateFileW(L"NUL", write ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, OPEN_EXISTING, 0,
                         nullptr);
}

// An inheritable copy of one of our standard handles; the null device when
// we have none.
HANDLE InheritableStandardHandle(DWORD which) {
    const HANDLE ours = ::GetStdHandle(which);
    HANDLE copy = nullptr;
    if (ours != nullptr && ours != INVALID_HANDLE_VALUE &&
        ::DuplicateHandle(::GetCurrentProcess(), ours, ::GetCurrentProcess(), &copy, 0, TRUE,
                          DUPLICATE_SAME_ACCESS))
        return copy;
    return OpenNullDevice(true);
}

// A pipe whose child end alone is inheritable.
int OpenPipe(HandleList& handles, bool childReads, DWORD size, HANDLE& childEnd, HANDLE& ourEnd) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, nullptr, size))
        return LastError();
    handles.Add(read);
    handles.Add(write);
    childEnd = childReads ? read : write;
    ourEnd = childReads ? write : read;
    if (!::SetHandleInformation(childEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
        return LastError();
    return 0;
}

int WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            return LastError();
        bytes.remove_prefix(written);
    }
    return 0;
}

// A list of the handles a child inherits: only these, whatever else of
// ours is inheritable at the moment (another thread may just be starting a
// program of its own).
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        std::sort(handles_.begin(), handles_.end());
        handles_.erase(std::unique(handles_.begin(), handles_.end()), handles_.end());
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
        if (!::InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
            list_ = nullptr;
            return;
        }
        if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                         handles_.data(), handles_.size() * sizeof(HANDLE), nullptr,
                                         nullptr)) {
            ::DeleteProcThreadAttributeList(list_);
            list_ = nullptr;
        }
    }
    ~InheritedHandles() {
        if (list_ != nullptr)
            ::DeleteProcThreadAttributeList(list_);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<char> buffer_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// A job that ends its processes when its last handle closes: when this
// process ends, however it ends. Null when the system refuses.
HANDLE CreateKillOnCloseJob() {
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits)) {
        ::CloseHandle(job);
        return nullptr;
    }
    return job;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsAbsolute(std::wstring_view directory) {
    return (directory.size() >= 3 && directory[1] == L':' &&
            (directory[2] == L'\\' || directory[2] == L'/')) ||
           directory.starts_with(L"\\\\");
}

std::wstring EnvironmentVariable(const wchar_t* name) {
    const DWORD length = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0)
        return {};
    std::wstring value(length, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(name, value.data(), length);
    value.resize(got < length ? got : 0);
    return value;
}

// A relative path of a file in `workingDirectory` as a full path, since the
// command is meant relative to it; anything else (a name the shell looks
// up, a URL, a full path) as it is.
std::string ResolvedCommand(const std::string& command, const std::string& workingDirectory) {
    const bool relative = command.find(':') == std::string::npos && !command.starts_with('\\') &&
                          !command.starts_with('/');
    if (!relative || workingDirectory.empty())
        return command;
    std::string joined = workingDirectory;
    if (joined.back() != '\\' && joined.back() != '/')
        joined += '\\';
    joined += command;
    return IsFile(WideText(joined)) ? joined : command;
}

using SuspendFunction = LONG(NTAPI*)(HANDLE);

// NtSuspendProcess or NtResumeProcess: every thread of the process at once.
SuspendFunction NtProcessFunction(const char* name) {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll == nullptr ? nullptr
                            : reinterpret_cast<SuspendFunction>(
                                  reinterpret_cast<void*>(::GetProcAddress(ntdll, name)));
}

}  // namespace

int CProcess::Launch(const std::string& program, const std::string& path,
                     const std::vector<std::string>& arguments, const std::string& workingDirectory,
                     Streams streams, std::string_view input) {
    HandleList handles;
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    HANDLE childErrors = nullptr;
    HANDLE ourOutput = nullptr;
    HANDLE ourErrors = nullptr;
    if (streams == Streams::kPipes) {
        HANDLE inputWriter = nullptr;
        const DWORD size = std::max<DWORD>(kMinimumPipeBuffer, static_cast<DWORD>(input.size()));
        int rc = OpenPipe(handles, true, size, childInput, inputWriter);
        if (rc == 0)
            rc = OpenPipe(handles, false, 0, childOutput, ourOutput);
        if (rc == 0)
            rc = OpenPipe(handles, false, 0, childErrors, ourErrors);
        // The input waits in the pipe; closing our end gives the program the
        // end of input after it.
        if (rc == 0)
            rc = WriteAll(inputWriter, input);
        if (rc != 0)
            return rc;
        ::CloseHandle(handles.Release(inputWriter));
    } else {
        childInput = handles.Add(OpenNullDevice(false));
        if (streams == Streams::kSilent) {
            childOutput = handles.Add(OpenNullDevice(true));
            childErrors = childOutput;
        } else {
            childOutput = handles.Add(InheritableStandardHandle(STD_OUTPUT_HANDLE));
            childErrors = handles.Add(InheritableStandardHandle(STD_ERROR_HANDLE));
        }
        if (childInput == INVALID_HANDLE_VALUE || childOutput == INVALID_HANDLE_VALUE ||
            childErrors == INVALID_HANDLE_VALUE)
            return LastError();
    }

    const InheritedHandles inherited({childInput, childOutput, childErrors});
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = childInput;
    startup.StartupInfo.hStdOutput = childOutput;
    startup.StartupInfo.hStdError = childErrors;
    startup.lpAttributeList = inherited.List();

    // Suspended until it is in its job; a console program gets no window
    // of its own when we have none to share.
    DWORD flags = CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED;
    if (inherited.List() != nullptr)
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    if (::GetConsoleWindow() == nullptr)
        flags |= CREATE_NO_WINDOW;

    std::vector<std::wstring> wideArguments;
    wideArguments.reserve(arguments.size());
    for (const std::string& argument : arguments)
        wideArguments.push_back(WideText(argument));
    std::wstring commandLine = CommandLine(WideText(program), wideArguments);
    const std::wstring application = WideText(path);
    const std::wstring directory = WideText(workingDirectory);
    PROCESS_INFORMATION info{};
    const auto create = [&] {
        return ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                flags, nullptr, directory.empty() ? nullptr : directory.c_str(),
                                &startup.StartupInfo, &info) != 0;
    };
    bool created = create();
    // Windows 7 refuses console handles in the list: then without it.
    if (!created && ::GetLastError() == ERROR_INVALID_PARAMETER &&
        (flags & EXTENDED_STARTUPINFO_PRESENT) != 0) {
        flags &= ~static_cast<DWORD>(EXTENDED_STARTUPINFO_PRESENT);
        startup.lpAttributeList = nullptr;
        created = create();
    }
    if (!created)
        return LastError();
    if (streams == Streams::kPipes) {
        job_ = CreateKillOnCloseJob();
        // A process in a job that allows no nested one (before Windows 8)
        // runs without: it then outlives us should we be killed.
        if (job_ != nullptr && !::AssignProcessToJobObject(job_, info.hProcess))
            CloseOnce(job_);
    }
    ::ResumeThread(info.hThread);
    ::CloseHandle(info.hThread);

    process_ = info.hProcess;
    pid_ = static_cast<int>(info.dwProcessId);
    exitCode_ = -1;
    signal_ = 0;
    piped_ = streams == Streams::kPipes;
    if (piped_) {
        output_ = handles.Release(ourOutput);
        errors_ = handles.Release(ourErrors);
    }
    return 0;
}

bool CProcess::ReadOutput(int timeoutMs, std::string& output, std::string& errors) {
    // Anonymous pipes cannot be waited for: they are looked at every few
    // milliseconds until something came, both ended, or the time is up.
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
    for (;;) {
        bool any = false;
        for (auto [pipe, target] : {std::pair{&output_, &output}, std::pair{&errors_, &errors}}) {
            if (*pipe == nullptr)
                continue;
            DWORD available = 0;
            if (!::PeekNamedPipe(*pipe, nullptr, 0, nullptr, &available, nullptr)) {
                CloseOnce(*pipe);  // the writer has gone and everything is read
                any = true;
                continue;
            }
            if (available == 0)
                continue;
            char buffer[65536];
            DWORD got = 0;
            if (::ReadFile(*pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr))
                target->append(buffer, got);
            else
                CloseOnce(*pipe);
            any = true;
        }
        if (output_ == nullptr && errors_ == nullptr)
            return false;
        const ULONGLONG now = ::GetTickCount64();
        if (any || now >= deadline)
            return true;
        ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(10, deadline - now)));
    }
}

void CProcess::Ended(int status) {
    exitCode_ = status;
    pid_ = -1;
    piped_ = false;
    CloseOnce(process_);
    CloseOnce(job_);
}

bool CProcess::IsRunning() {
    if (process_ == nullptr)
        return false;
    if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT)
        return true;
    DWORD code = 0;
    Ended(::GetExitCodeProcess(process_, &code) ? static_cast<int>(code) : -1);
    return false;
}

bool CProcess::Wait(std::chrono::milliseconds limit, const std::function<bool()>& cancelled) {
    if (limit == kNoLimit && !cancelled && process_ != nullptr) {
        ::WaitForSingleObject(process_, INFINITE);
        IsRunning();
        return true;
    }
    const ULONGLONG deadline =
        ::GetTickCount64() + static_cast<ULONGLONG>(std::max<std::int64_t>(limit.count(), 0));
    for (;;) {
        if (!IsRunning())
            return true;
        if (cancelled && cancelled())
            return false;
        DWORD slice = static_cast<DWORD>(kPollInterval.count());
        if (limit != kNoLimit) {
            const ULONGLONG now = ::GetTickCount64();
            if (now >= deadline)
                return false;
            slice = static_cast<DWORD>(std::min<ULONGLONG>(slice, deadline - now));
        }
        ::WaitForSingleObject(process_, slice);
    }
}

void CProcess::Suspend() {
    static const SuspendFunction suspend = NtProcessFunction("NtSuspendProcess");
    if (process_ != nullptr && suspend != nullptr)
        suspend(process_);
}

void CProcess::Resume() {
    static const SuspendFunction resume = NtProcessFunction("NtResumeProcess");
    if (process_ != nullptr && resume != nullptr)
        resume(process_);
}

void CProcess::Interrupt() {
    // The program runs in a process group of its own, whose id is its
    // process id; Ctrl+C is off in such a group, Ctrl+Break is not.
    if (pid_ >= 0)
        ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(pid_));
}

void CProcess::Kill() {
    if (process_ == nullptr)
        return;
    if (::TerminateProcess(process_, kKilledExitCode))
        signal_ = kKillSignal;
    ::WaitForSingleObject(process_, INFINITE);
    IsRunning();
}

void CProcess::Detach() {
    if (!IsRunning())
        return;
    if (job_ != nullptr) {
        // Closing the job must not end what runs on by itself.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        ::SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    CloseOnce(job_);
    CloseOnce(process_);
    pid_ = -1;
    piped_ = false;
}

void CProcess::CloseStreams() {
    CloseOnce(output_);
    CloseOnce(errors_);
}

bool IsProgramPath(std::string_view program) {
    return program.find_first_of("\\/:") != std::string_view::npos;
}

std::string FindProgram(std::string_view name) {
    if (name.empty() || IsProgramPath(name))
        return {};
    const std::wstring wideName = WideText(name);
    std::vector<std::wstring> candidates{wideName};
    const size_t dot = wideName.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0)
        candidates = {wideName + L".exe", wideName + L".com"};
    const std::wstring searchPath = EnvironmentVariable(L"PATH");
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(L';', start);
        if (end == std::wstring::npos)
            end = searchPath.size();
        std::wstring directory = searchPath.substr(start, end - start);
        start = end + 1;
        // An entry may be quoted.
        directory.erase(std::remove(directory.begin(), directory.end(), L'"'), directory.end());
        // A relative entry would pick a program from wherever we happen to
        // be; it is skipped.
        if (!IsAbsolute(directory))
            continue;
        if (directory.back() != L'\\' && directory.back() != L'/')
            directory += L'\\';
        for (const std::wstring& candidate : candidates) {
            if (IsFile(directory + candidate))
                return Utf8Text(directory + candidate);
        }
    }
    return {};
}

int StartCommand(CProcess& process, const std::string& command, const std::string& parameters,
                 const std::string& workingDirectory) {
    if (process.piped_)
        process.Kill();
    process.Detach();
    process.CloseStreams();
    if (command.empty())
        return err::kFileNotFound;
    const ComScope com;
    const std::wstring file = WideText(ResolvedCommand(command, workingDirectory));
    const std::wstring arguments = WideText(parameters);
    const std::wstring directory = WideText(workingDirectory);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The process when the shell hands one out; no dialogs of the shell's
    // own (a failure is not reported); done before this thread may end.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = file.c_str();
    info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info))
        return LastError();
    if (info.hProcess != nullptr) {
        process.process_ = info.hProcess;
        process.pid_ = static_cast<int>(::GetProcessId(info.hProcess));
        process.exitCode_ = -1;
        process.signal_ = 0;
    }
    return 0;
}

int OpenWithDesktop(const std::string& documentOrUrl, std::chrono::milliseconds) {
    if (documentOrUrl.empty())
        return err::kFileNotFound;
    const ComScope com;
    const std::wstring file = WideText(documentOrUrl);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info))
        return LastError();
    return 0;
}

}  // namespace vm
