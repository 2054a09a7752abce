// The line Linux's executables write on standard error when the film named
// in the settings is not the one playing: the file, why, and what the
// saver shows instead; nothing when the named film plays or none is named.
// It is taken at the first tick, as the executables take it.
#include "app/unusable_film.h"
#include "display/sprite_wnd.h"
#include "res/builtin_film.h"
#include "tests/support/saver_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrane_test {
namespace {

using UnusableFilmTest = SaverTest;

std::string g_line;
int g_ticks = 0;

void TakeLine(CSpriteWnd*)
{
    if (g_ticks++ == 0) g_line = unusable_film::Line();
}

TEST_F(UnusableFilmTest, NamesTheFileTheReasonAndWhatShowsInstead)
{
    const std::string builtin = "; showing the built-in film", black = "; the screen stays black";
    std::vector<uint8_t> good = ColourfulFilm(40, 30, 3);
    std::vector<uint8_t> noColours = film_writer::JoinChunks({{"ACEF", film_writer::AcefPayload(film_test::RandomFilm(8, 10, 10, 2, 3))}});
    struct Row {
        const char* what;
        std::function<std::string(SaverTest*)> film;  // makes what it needs, gives the name in the settings
        std::string line;                              // after the name; "" for none at all
    };
    auto file = [](const std::string& name, const std::vector<uint8_t>& bytes) {
        return [=](SaverTest* t) {
            std::string path = t->dir.Path(name);
            WriteFile(path, std::string(bytes.begin(), bytes.end()));
            return path;
        };
    };
    int held = -1;  // a descriptor that holds a film exclusively
    const Row rows[] = {
        {"no film named", [](SaverTest*) { return std::string(); }, ""},
        {"a film of its own", file("own.kfm", good), ""},
        {"a copy of the built-in film", file("copy.kfm", std::vector<uint8_t>(g_builtinFilm, g_builtinFilm + g_builtinFilmSize)), ""},
        {"no such file", [](SaverTest* t) { return t->dir.Path("fishh.kfm"); }, ": no such file" + builtin},
        {"a file where a folder should be",
         [&](SaverTest* t) { return file("plain", {1})(t) + "/fish.kfm"; },
         ": no such file (a part of the path is not a folder)" + builtin},
        {"a folder", [](SaverTest* t) { return t->dir.path(); }, ": a folder, not a film" + builtin},
        {"a pipe",
         [](SaverTest* t) {
             std::string path = t->dir.Path("pipe");
             EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         ": not a regular file" + builtin},
        {"a film another program holds",
         [&](SaverTest* t) {
             std::string path = file("held.kfm", good)(t);
             held = open(path.c_str(), O_RDONLY);
             EXPECT_EQ(flock(held, LOCK_EX), 0);
             return path;
         },
         ": in use by another program" + builtin},
        {"an empty file", file("empty.kfm", {}), ": an empty file" + black},
        {"not a film", file("notes.txt", {'n', 'o', 't', 'e', 's', '\n'}), ": not a film" + black},
        {"a film cut short", file("cut.kfm", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))),
         ": cut short (its chunk at byte 0 runs past the end of the file)" + black},
        {"a film without its colours", file("pale.kfm", noColours),
         ": not a film the saver can play (no \"PALE\" chunk)" + black},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FreshProgram(kWidth, kHeight);
        std::string name = r.film(this);
        Settings(name.empty() ? std::string() : "[Film]\nName=" + name + "\n");
        headless::EndAt(300);
        g_line = "(not taken)";
        g_ticks = 0;
        g_pfnAnimateHook = TakeLine;
        Watch watch(trace::Profile | trace::File);
        EXPECT_EQ(Run({"/s"}), 0);
        g_pfnAnimateHook = nullptr;
        EXPECT_EQ(g_line, r.line.empty() ? "" : name + r.line);
        // The line's own looks at the settings and the file are not the
        // program's, and stay out of its trace.
        EXPECT_EQ(watch.Count("GetPrivateProfileString"), 1u);
        EXPECT_LE(watch.Count("CFile::Open"), 1u);
        if (held >= 0) close(held);
        held = -1;
    }
}

}  // namespace
}  // namespace vistrane_test
