/*
 * Checks two Qt-facing pieces. The first turns a '|'-separated file filter into Qt's form. The
 * second decides whether a web page can be opened, given what is on the PATH and in the user's
 * mimeapps.list. For each case the second test builds a desktop in a temporary folder and points
 * PATH and every XDG variable there, so only that case's programs and handler are visible.
 */
#include "ui/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <utility>

#include "support/temp_dir.h"
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

// As the cases show, the input alternates caption and patterns. A caption without brackets gets
// its patterns added in brackets, ';' between patterns becomes a space, and choices are joined
// with ";;". For example, "Text|*.txt;*.text" becomes "Text (*.txt *.text)".
TEST(QtFileFilter, GivesQtEachChoiceWithItsPatternsApartInItsBrackets) {
    const std::pair<std::string, QString> cases[] = {
        {"Word Documents (*.do*)|*.do*|All Files (*.*)|*.*",
         "Word Documents (*.do*);;All Files (*.*)"},
        {"Books (*.epub;*.pdf)|*.epub;*.pdf", "Books (*.epub *.pdf)"},
        {"Text|*.txt;*.text", "Text (*.txt *.text)"},
    };
    for (const auto& [filter, qt] : cases) EXPECT_EQ(QtFileFilter(filter), qt) << filter;
}

// A desktop made of empty folders: no browser on the PATH, no handler for web
// addresses, no $BROWSER. Cases add one thing at a time.
TEST(WebBrowser, AWebPageCanBeShownOnlyWhenABrowserOrAWebHandlerIsThere) {
    struct Case {
        const char* name;
        std::vector<std::string> programs;  // on the PATH
        std::string mimeapps;               // the user's mimeapps.list
        bool available;
    };
    const Case cases[] = {
        {"nothing", {}, "", false},
        {"a browser program", {"x-www-browser"}, "", true},
        {"a handler without xdg-open",
         {},
         "[Default Applications]\nx-scheme-handler/https=b.desktop\n",
         false},
        {"a handler with xdg-open",
         {"xdg-open"},
         "[Default Applications]\nx-scheme-handler/https=b.desktop\n",
         true},
        {"xdg-open without a handler",
         {"xdg-open"},
         "[Default Applications]\ntext/plain=e.desktop\n",
         false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The bin folder is made even when a case adds no program, so PATH names an existing but
        // empty folder.
        std::filesystem::create_directories(dir.path() / "bin");
        for (const std::string& program : c.programs) {
            // Each program is a script that only exits with failure, because the cases need it to
            // be found, not to do anything.
            const std::string path = dir.write("bin/" + program, "#!/bin/sh\nexit 1\n");
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        }
        if (!c.mimeapps.empty()) dir.write("config/mimeapps.list", c.mimeapps);
        ScopedEnv path("PATH", dir.str() + "/bin");
        // BROWSER is set to empty rather than inherited, so the runner's own setting cannot make a
        // browser available.
        ScopedEnv browser("BROWSER", "");
        ScopedEnv config("XDG_CONFIG_HOME", dir.str() + "/config");
        // The system-wide config and data folders also point into the empty temp folder, so the
        // machine's own mimeapps.list files are not read.
        ScopedEnv configDirs("XDG_CONFIG_DIRS", dir.str() + "/etc");
        ScopedEnv data("XDG_DATA_HOME", dir.str() + "/data");
        ScopedEnv dataDirs("XDG_DATA_DIRS", dir.str() + "/share");
        // Per the cases, neither a https handler alone nor xdg-open alone is enough; both together
        // are.
        EXPECT_EQ(WebBrowserAvailable(), c.available) << c.name;
        if (!c.available) {
            // Nothing is started, and the caller hears that the page did not open.
            QtDialogs dialogs;
            EXPECT_FALSE(dialogs.openExternal("https://example.org/voices")) << c.name;
        }
    }
}

}  // namespace
}  // namespace quillon::test
