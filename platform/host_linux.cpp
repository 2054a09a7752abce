// The framework's system steps on Linux: signals, the command line, pacing,
// the backend's end, and the chooser's default folder.
#include "platform/host.h"
#include "platform/backend/backend.h"
#include "platform/user/input.h"
#include "platform/user/internal.h"

#include <filesystem>
#include <vector>

namespace host {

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
