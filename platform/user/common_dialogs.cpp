// The file-open dialog: GetOpenFileName, CommDlgExtendedError (common
// dialogs).
#include "platform/user/commdlg.h"
#include "platform/host.h"
#include "platform/trace/trace.h"
#include "platform/user/internal.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

namespace user {

namespace {

DWORD g_error = 0;

// Pairs of NUL-terminated strings up to an empty one; a name without its
// patterns ends the list.
std::vector<backend::FileChooserRequest::Filter> ParseFilter(LPCSTR p)
{
    std::vector<backend::FileChooserRequest::Filter> filters;
    if (!p) return filters;
    while (*p) {
        std::string name = p;
        p += name.size() + 1;
        if (!*p) break;
        std::string patterns = p;
        p += patterns.size() + 1;
        filters.push_back({name, patterns});
    }
    return filters;
}

std::string FilterText(const std::vector<backend::FileChooserRequest::Filter>& filters)
{
    std::string s;
    for (const auto& f : filters) s += (s.empty() ? "" : "|") + f.name + "|" + f.patterns;
    return s;
}

// The default extension without its dot ("kfm" and ".kfm" alike).
std::string DefaultExtension(LPCSTR defExt)
{
    std::string ext = defExt ? defExt : "";
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    return ext;
}

// The chooser's answer as a full path with the default extension.
std::string Complete(std::string path, const std::string& ext)
{
    if (path[0] != '/') {
        std::error_code ec;
        std::filesystem::path cwd = std::filesystem::current_path(ec);
        if (!ec) path = (cwd / path).string();
    }
    size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (!ext.empty() && !name.empty() && name.find('.') == std::string::npos) path += "." + ext;
    return path;
}

// The chooser's word for a choice that GetOpenFileName cannot return: the
// completed path must fit the program's buffer (with its NUL), be one line
// (a settings file holds no line break, nor does a Windows file name), and
// a file that must exist must exist.
std::string Accept(const std::string& chosen, const std::string& ext, DWORD maxFile, bool mustExist, std::string& problem)
{
    problem.clear();
    if (chosen.empty()) {
        problem = "No file is chosen.";
        return "";
    }
    std::string path = Complete(chosen, ext);
    if (path.find_first_of("\r\n") != std::string::npos) {
        problem = "The file's path has a line break in it, and a path here must be one line.\n\n"
                  "Choose a file whose name and folders have none.";
        return "";
    }
    if (path.size() + 1 > maxFile) {
        problem = "The file's path is " + std::to_string(path.size()) + " bytes long, and a path of at most " +
                  std::to_string(maxFile - 1) + " bytes fits here.\n\nChoose a file whose path is shorter.";
        return "";
    }
    std::error_code ec;
    if (mustExist && !std::filesystem::is_regular_file(path, ec)) {
        problem = "This file does not exist: " + path.substr(path.rfind('/') + 1) + "\n\nCheck its name and try again.";
        return "";
    }
    return path;
}

BOOL Fail(DWORD error, const char* why)
{
    g_error = error;
    VTRACE(trace::Dialog, "GetOpenFileName").Str("warn", why).Bool("result", false).UInt("error", error);
    return FALSE;
}

}  // namespace

}  // namespace user

// GetOpenFileName (common dialogs)
// The chooser accepts a file that does not exist unless OFN_FILEMUSTEXIST
// says otherwise. A choice whose full path does not fit nMaxFile is refused
// in the chooser, with a message, and the chooser stays open (as Windows'
// own refuses a name that is not valid); a backend that returns one all
// the same fails with FNERR_BUFFERTOOSMALL and the size it needs in
// lpstrFile's first two bytes.
BOOL GetOpenFileName(LPOPENFILENAME ofn)
{
    user::g_error = 0;
    if (!ofn) return user::Fail(CDERR_STRUCTSIZE, "no structure");
    if (ofn->lStructSize != sizeof(OPENFILENAME)) return user::Fail(CDERR_STRUCTSIZE, "wrong structure size");
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) return user::Fail(FNERR_INVALIDFILENAME, "no file buffer");
    backend::DialogDriver* driver = backend::GetDialogDriver();
    if (!driver) return user::Fail(CDERR_DIALOGFAILURE, "no dialog backend");

    backend::FileChooserRequest request;
    request.owner = ofn->hwndOwner;
    request.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    request.fileName.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    // Neither a file nor a folder named: the system's default folder.
    request.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir
                         : request.fileName.empty() ? host::DefaultChooserFolder()
                                                    : "";
    request.filters = user::ParseFilter(ofn->lpstrFilter);
    int index = ofn->nFilterIndex ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    request.filterIndex = index < static_cast<int>(request.filters.size()) ? index : 0;
    request.mustExist = (ofn->Flags & OFN_FILEMUSTEXIST) != 0;
    std::string ext = user::DefaultExtension(ofn->lpstrDefExt);
    DWORD maxFile = ofn->nMaxFile;
    bool mustExist = request.mustExist;
    request.accept = [ext, maxFile, mustExist](const std::string& chosen, std::string& problem) {
        std::string path = user::Accept(chosen, ext, maxFile, mustExist, problem);
        if (!problem.empty()) {
            VTRACE(trace::Dialog, "ChooserRefused").Str("chosen", chosen).Str("problem", problem);
        }
        return path;
    };

    std::string path;
    bool chosen = driver->ChooseFile(request, path) && !path.empty();
    if (!chosen) {
        VTRACE(trace::Dialog, "GetOpenFileName")
            .Str("file", request.fileName)
            .Str("dir", request.initialDir)
            .Str("filter", user::FilterText(request.filters))
            .Str("defext", ofn->lpstrDefExt)
            .UInt("flags", ofn->Flags)
            .Bool("result", false);
        return FALSE;
    }
    // A chooser that took the choice as it was still gets it completed, and
    // one too long for the buffer fails as Windows fails it.
    path = user::Complete(path, ext);
    if (path.size() + 1 > ofn->nMaxFile) {
        if (ofn->nMaxFile >= 2) {
            WORD need = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &need, sizeof need);
        }
        return user::Fail(FNERR_BUFFERTOOSMALL, "the path does not fit");
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    size_t slash = path.rfind('/');
    size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    ofn->nFileOffset = static_cast<WORD>(nameAt);
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameAt ? dot + 1 : 0);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        size_t n = std::min<size_t>(path.size() - nameAt, ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, path.c_str() + nameAt, n);
        ofn->lpstrFileTitle[n] = '\0';
    }
    bool different = ofn->nFileExtension ? strcasecmp(path.c_str() + ofn->nFileExtension, ext.c_str()) != 0 : !ext.empty();
    if (different) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    else ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
    VTRACE(trace::Dialog, "GetOpenFileName")
        .Str("file", request.fileName)
        .Str("dir", request.initialDir)
        .Str("filter", user::FilterText(request.filters))
        .Str("defext", ofn->lpstrDefExt)
        .UInt("flags", ofn->Flags)
        .Bool("result", true)
        .Str("path", path);
    return TRUE;
}

// CommDlgExtendedError (common dialogs)
DWORD CommDlgExtendedError() { return user::g_error; }
