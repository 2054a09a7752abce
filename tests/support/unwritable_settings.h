// Settings folders where a settings file cannot be written: the folder
// read-only, the disk full, the file read-only, a folder or a FIFO in the
// file's place, a symbolic link to a file in a folder that does not exist. Each holds "vistrane.INI" (or what stands in its place) and
// says why it cannot be made when it cannot (the disk full needs root to
// mount a small tmpfs; so does a read-only folder for root, who writes into
// any folder whatever its mode).
#pragma once

#include "tests/support/temp_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrane_test {

enum class Unwritable { ReadOnlyFolder, FullDisk, ReadOnlyFile, FolderInPlace, FifoInPlace, LinkToMissingFolder };

inline const char* UnwritableName(Unwritable kind)
{
    switch (kind) {
    case Unwritable::ReadOnlyFolder: return "a read-only folder";
    case Unwritable::FullDisk: return "a full disk";
    case Unwritable::ReadOnlyFile: return "a read-only file (mode 0444)";
    case Unwritable::FolderInPlace: return "a folder in the file's place";
    case Unwritable::FifoInPlace: return "a FIFO in the file's place";
    case Unwritable::LinkToMissingFolder: return "a symbolic link to a file in a missing folder";
    }
    return "?";
}

// A settings folder of one kind, in a temporary folder; undone (unmounted,
// made writable again) when it goes.
class UnwritableSettings {
public:
    UnwritableSettings(const TempDir& dir, Unwritable kind, const std::string& content)
    {
        m_folder = dir.Path("settings");
        mkdir(m_folder.c_str(), 0755);
        m_file = m_folder + "/vistrane.INI";
        bool root = geteuid() == 0;
        switch (kind) {
        case Unwritable::ReadOnlyFolder:
            if (root) {
                if (!Mount("size=256k")) return;
                WriteFile(m_file, content);
                if (mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=256k") != 0) {
                    m_skip = std::string("cannot remount the tmpfs read-only: ") + std::strerror(errno);
                    return;
                }
            } else {
                WriteFile(m_file, content);
                chmod(m_folder.c_str(), 0555);
                m_chmodded = true;
            }
            break;
        case Unwritable::FullDisk: {
            if (!root) {
                m_skip = "a full disk is a small tmpfs, which only root can mount";
                return;
            }
            if (!Mount("size=64k")) return;
            WriteFile(m_file, content);
            int fd = open((m_folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            char block[4096] = {};
            while (fd >= 0 && write(fd, block, sizeof block) > 0) {
            }
            if (fd >= 0) close(fd);
            break;
        }
        case Unwritable::ReadOnlyFile:
            WriteFile(m_file, content);
            chmod(m_file.c_str(), 0444);
            break;
        case Unwritable::FolderInPlace: mkdir(m_file.c_str(), 0755); break;
        case Unwritable::FifoInPlace: mkfifo(m_file.c_str(), 0644); break;
        case Unwritable::LinkToMissingFolder: symlink((m_folder + "/missing/real.INI").c_str(), m_file.c_str()); break;
        }
    }
    ~UnwritableSettings()
    {
        if (m_chmodded) chmod(m_folder.c_str(), 0755);
        if (m_mounted) umount2(m_folder.c_str(), MNT_DETACH);
    }
    UnwritableSettings(const UnwritableSettings&) = delete;
    UnwritableSettings& operator=(const UnwritableSettings&) = delete;

    // Why it could not be made; "" when it was.
    const std::string& skip() const { return m_skip; }
    const std::string& folder() const { return m_folder; }
    const std::string& file() const { return m_file; }
    // What a reader finds in the file's place: its bytes, or "" for a folder,
    // a FIFO or a link that leads nowhere (which the caller checks is still
    // there).
    std::string Content() const
    {
        struct stat st;
        if (stat(m_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
        return ReadFile(m_file);
    }
    // The kind of what stands in the file's place (S_IFREG, S_IFDIR,
    // S_IFLNK, ...).
    mode_t Type() const
    {
        struct stat st;
        return lstat(m_file.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }

private:
    bool Mount(const char* options)
    {
        if (mount("tmpfs", m_folder.c_str(), "tmpfs", 0, options) != 0) {
            m_skip = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return false;
        }
        m_mounted = true;
        return true;
    }

    std::string m_folder;
    std::string m_file;
    std::string m_skip;
    bool m_mounted = false;
    bool m_chmodded = false;
};

}  // namespace vistrane_test
