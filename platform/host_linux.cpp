// The framework's system steps on Linux: the layer's own options,
// signals, the command line, pacing, the backend's end, and the chooser's
// default folder.
#include "platform/host.h"
#include "platform/backend/backend.h"
#include "platform/framework/cwinapp.h"
#include "platform/win.h"
#include "platform/user/input.h"
#include "platform/user/internal.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

namespace {

// The executable's name without its folder ("vistrane").
std::string ProgramName()
{
    char module[MAX_PATH];
    char title[MAX_PATH];
    GetModuleFileName(nullptr, module, sizeof module);
    return GetFileTitle(module, title, sizeof title) == 0 ? title : "vistrane";
}

void PrintUsage(const std::string& name)
{
    char appTitle[256];
    if (LoadString(GetModuleHandle(nullptr), AFX_IDS_APP_TITLE, appTitle, sizeof appTitle) <= 0)
        std::snprintf(appTitle, sizeof appTitle, "%s", name.c_str());
    char folder[MAX_PATH];
    GetWindowsDirectory(folder, sizeof folder);
    char module[MAX_PATH];
    GetModuleFileName(nullptr, module, sizeof module);
    std::printf("Usage: %s [/s | /c]\n"
                "%s, a screen saver.\n"
                "\n"
                "  /s           run the screen saver, full screen, until the first key,\n"
                "               mouse button or movement of the mouse (also -s, s)\n"
                "  /c           open the configuration dialog (also -c, c, or nothing)\n"
                "  -h, --help   show this and end\n"
                "  --version    show the version and end\n"
                "\n"
                "The command line is taken as a whole, letters regardless of case;\n"
                "anything else ends the program at once.\n"
                "\n"
                "Settings: %s/%s\n"
                "(the folder is $VISTRANE_WINDIR, else $XDG_CONFIG_HOME/vistrane, else\n"
                "~/.config/vistrane)\n",
                name.c_str(), appTitle, folder, static_cast<const char*>(AfxProfileNameFor(module)));
}

}  // namespace

// AnswerOwnOptions (host)
// Only as the whole command line, spelt exactly so: "--help x", "-H" and
// the rest are the program's, which ends at once on them.
int AnswerOwnOptions(int argc, char** argv)
{
    if (argc != 2) return -1;
    std::string option = argv[1];
    if (option == "--help" || option == "-h") {
        PrintUsage(ProgramName());
    } else if (option == "--version") {
        const VersionResource* v = user::ModuleVersion();
        if (v && v->productVersion && v->date) std::printf("%s %s (%s)\n", ProgramName().c_str(), v->productVersion, v->date);
        else std::printf("%s\n", ProgramName().c_str());
    } else {
        return -1;
    }
    std::fflush(stdout);
    return 0;
}

// StartProgram (host)
void StartProgram() { user::InstallSignalHandlers(); }

// CommandLine (host)
CString CommandLine(int argc, char** argv)
{
    CString line;
    for (int i = 1; i < argc; i++) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// PaceIdlePass (host)
void PaceIdlePass() { user::PaceIdlePass(); }

// EndProgram (host)
void EndProgram() { backend::Shutdown(); }

// DefaultChooserFolder (host)
std::string DefaultChooserFolder()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    if (!ec) candidates.push_back(self.parent_path().parent_path() / "share/vistrane/films");
    candidates.push_back(VISTRANE_INSTALLED_FILMS);
    candidates.push_back(VISTRANE_BUILT_FILMS);
    for (const fs::path& folder : candidates)
        if (fs::is_directory(folder, ec)) return folder.lexically_normal().string();
    return "";
}

}  // namespace host
