/*
 * Tests the folder walk used by folder adds. AddSubfolders grows a folder list breadth-first and
 * leaves out links, folders that fail to list, names with unsafe characters and folders whose
 * identity was already seen. AddDocumentsUnder then lists each folder's matching openable files in
 * walk order. WalkFileSystem is a table of functions, so tests install a modified copy with
 * SetWalkFileSystemForTesting to make listing or identity fail for chosen folders. The last tests
 * pin down the helpers for safe names, openable paths, wildcard matching and typed extensions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/failure.h"
#include "doclist/doclist.h"
#include "doclist/document_list.h"
#include "doclist/walk.h"
#include "doclist_fakes.h"
#include "support/seams.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// A tree with every kind of entry the walk must tell apart.
struct Tree {
    // root has no trailing slash; the walk's folder entries end in '/'.
    test::TempDir dir;
    std::string root = dir.str();

    // Each entry exercises one rule. The link "loop" points back at the root and "b/to-a" points
    // at a, so entering either would search folders twice.
    Tree() {
        dir.write("top.txt", "t");
        dir.write("~$lock.docx", "l");  // an owner file: never added
        dir.write(".hidden.txt", "h");  // hidden and archive only
        dir.write("a/a1.txt", "a");
        dir.write("a/aa/aa1.doc", "a");
        dir.write("b/b1.docx", "b");
        dir.write("b/bb/deep.txt", "d");
        dir.write(".dot/d.txt", "d");             // a hidden folder is still searched
        dir.write("locked/secret.txt", "s");      // made unreadable below
        dir.write("bad\x01name/c.txt", "c");      // a control character in the name
        dir.write("\xe4\xb8\xad/wide.txt", "w");  // a name outside the ANSI code page
        dir.write("bad\xff/x.txt", "x");          // a folder name that is not UTF-8
        dir.write("latin\xe9.txt", "x");          // a file name that is not UTF-8
        fs::create_directory_symlink(root, dir.path() / "loop");  // a link back up
        fs::create_directory_symlink(dir.path() / "a", dir.path() / "b" / "to-a");
        ::mkfifo((root + "/pipe.txt").c_str(), 0600);  // must not block the walk
    }
    // at("") gives the root with a trailing slash, the form in which the walk lists folders.
    std::string at(const std::string& relative) const { return root + "/" + relative; }
};

// Makes chosen folders fail to list as an unreadable folder does, even for root.
struct Unreadable {
    // A copy of the real table in which only subFolderNames is wrapped. Throwing kPermissionDenied
    // for a listed folder acts like an unreadable folder, whoever runs the test.
    WalkFileSystem fs = RealWalkFileSystem();
    explicit Unreadable(std::vector<std::string> folders) {
        auto real = fs.subFolderNames;
        fs.subFolderNames = [real, folders](const std::string& folder) {
            for (const auto& f : folders) {
                if (folder == f) throw Failure(errors::kPermissionDenied, "Permission denied");
            }
            return real(folder);
        };
        // Keeps the previous table so the destructor can reinstall it. The member fs outlives its
        // use as the installed table.
        old = SetWalkFileSystemForTesting(&fs);
    }
    ~Unreadable() { SetWalkFileSystemForTesting(old); }
    const WalkFileSystem* old = nullptr;
};

// Level by level: the root, then its searchable children in byte order, then the grandchildren.
// Left out are locked, the folder names with a control character or non-UTF-8 bytes, and both
// links. The folder named outside the ANSI code page stays.
TEST(FolderWalk, ListsFoldersBreadthFirstAndLeavesOutWhatCannotBeSearched) {
    Tree tree;
    Unreadable locked({tree.at("locked/")});
    std::vector<std::string> folders{tree.root + "/"};
    AddSubfolders(folders, true);
    const std::vector<std::string> expected{
        tree.at(""),      tree.at(".dot/"), tree.at("a/"), tree.at("b/"), tree.at("\xe4\xb8\xad/"),
        tree.at("a/aa/"), tree.at("b/bb/"),
    };
    EXPECT_EQ(folders, expected);
}

// Files follow the folder order above, so deep.txt comes last. The root's owner file, dot-named
// file, non-UTF-8 name and FIFO are missing, yet the file inside the dot folder is added.
TEST(FolderWalk, AddsTheTreesFilesInWalkOrderWithoutOwnerFilesOrDotFiles) {
    Tree tree;
    Unreadable locked({tree.at("locked/")});
    VectorDocumentList list;
    AddDocumentsUnder(list, tree.root, "*.*");
    const std::vector<std::string> expected{
        tree.at("top.txt"),
        tree.at(".dot/d.txt"),
        tree.at("a/a1.txt"),
        tree.at("b/b1.docx"),
        tree.at("\xe4\xb8\xad/wide.txt"),
        tree.at("a/aa/aa1.doc"),
        tree.at("b/bb/deep.txt"),
    };
    EXPECT_EQ(list.rows, expected);
}

// With identity always empty, the repeat check cannot catch the loop, so links are skipped on
// their own. locked counts here because no seam denies it.
TEST(FolderWalk, NeverEntersLinksEvenWithoutTheRepeatCheck) {
    Tree tree;
    WalkFileSystem noIdentity = RealWalkFileSystem();
    noIdentity.identity = [](const std::string&) { return std::optional<FolderIdentity>(); };
    const auto seam = test::Override(SetWalkFileSystemForTesting, &noIdentity);
    std::vector<std::string> folders{tree.root + "/"};
    AddSubfolders(folders, true);
    EXPECT_EQ(folders.size(), 8u);  // the seven searchable folders and "locked"
    for (const auto& f : folders) {
        EXPECT_EQ(f.find("loop"), std::string::npos) << f;
        EXPECT_EQ(f.find("to-a"), std::string::npos) << f;
    }
}

// Uses real permissions rather than the seam; the root user ignores them, hence the skip.
// Permissions are restored right after the walk, and the refusal produces no dialog.
TEST(FolderWalk, LeavesOutAFolderThatCannotBeReadWithoutAWord) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder; the seam test covers this";
    Tree tree;
    fs::permissions(tree.at("locked"), fs::perms::none);
    VectorDocumentList list;
    ScriptedDialogs dialogs;
    AddDocumentsUnder(list, tree.root, "*.*", &dialogs);
    fs::permissions(tree.at("locked"), fs::perms::owner_all);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(PathInList(list, tree.at("locked/secret.txt")));
    EXPECT_TRUE(PathInList(list, tree.at("b/bb/deep.txt")));
}

// Mapping twin's identity onto a's makes twin a repeat, so it is dropped with its whole subtree
// and only a's files remain.
TEST(FolderWalk, SearchesAFolderReachedTwiceOnlyOnce) {
    test::TempDir dir;
    dir.write("a/one.txt", "1");
    dir.write("a/sub/two.txt", "2");
    dir.write("twin/one.txt", "1");
    dir.write("twin/sub/two.txt", "2");
    // "twin" stands for a second mount of "a": same device and inode.
    WalkFileSystem same = RealWalkFileSystem();
    auto real = same.identity;
    const std::string twin = dir.str() + "/twin/";
    const std::string a = dir.str() + "/a/";
    same.identity = [real, twin, a](const std::string& folder) {
        return real(folder == twin ? a : folder);
    };
    const auto seam = test::Override(SetWalkFileSystemForTesting, &same);
    VectorDocumentList list;
    AddDocumentsUnder(list, dir.str(), "*.*");
    const std::vector<std::string> expected{dir.str() + "/a/one.txt", dir.str() + "/a/sub/two.txt"};
    EXPECT_EQ(list.rows, expected);
}

// Two unexpected failures. Listing b's subfolders fails without a message, and b is kept. Reading
// a's identity fails and is reported in one message that names the walk's own location, and a is
// kept too.
TEST(FolderWalk, ReportsUnexpectedFailuresWithItsOwnLocationAndGoesOn) {
    test::TempDir dir;
    dir.write("a/x.txt", "x");
    dir.write("b/y.txt", "y");
    const std::string a = dir.str() + "/a/";
    const std::string b = dir.str() + "/b/";
    WalkFileSystem failing = RealWalkFileSystem();
    auto realNames = failing.subFolderNames;
    auto realIdentity = failing.identity;
    // Listing b's subfolders fails in an unexpected way: b stays, no word said.
    failing.subFolderNames = [realNames, b](const std::string& folder) {
        if (folder == b) throw Failure(errors::kInvalidArgument, "Invalid procedure call");
        return realNames(folder);
    };
    // Reading a's identity fails: reported, and the walk goes on.
    failing.identity = [realIdentity, a](const std::string& folder) {
        if (folder == a) throw Failure(errors::kInvalidArgument, "Invalid procedure call");
        return realIdentity(folder);
    };
    const auto seam = test::Override(SetWalkFileSystemForTesting, &failing);
    ScriptedDialogs dialogs;
    std::vector<std::string> folders{dir.str() + "/"};
    AddSubfolders(folders, true, &dialogs);
    EXPECT_EQ(folders, (std::vector<std::string>{dir.str() + "/", a, b}));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].find("in Marrowby2021/08/31.AddFolder.GetSubDirectories2016 "),
              std::string::npos)
        << dialogs.messages()[0];
}

// Twenty subfolders plus the root make 21 folders. At least one yield per folder fetched and one
// per subfolder seen makes 41.
TEST(FolderWalk, YieldsForEveryFolderSoTheWindowStaysLive) {
    test::TempDir dir;
    for (int i = 0; i < 20; ++i) dir.write("f" + std::to_string(i) + "/x.txt", "x");
    test::CountingPump pump;
    std::vector<std::string> folders{dir.str() + "/"};
    AddSubfolders(folders, true);
    EXPECT_EQ(folders.size(), 21u);
    EXPECT_GE(pump.count, 21 + 20);  // each folder fetched, each subfolder seen
}

// The start folder is listed even though it is a link, and its rows keep the link's path. Its
// subfolder sub is not entered.
TEST(FolderWalk, KeepsTheStartFolderWhenItCannotBeEntered) {
    test::TempDir dir;
    dir.write("real/x.txt", "x");
    dir.write("real/sub/y.txt", "y");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    VectorDocumentList list;
    AddDocumentsUnder(list, dir.str() + "/link", "*.*");
    // A link is not entered, but the folder it names still has its own files listed.
    EXPECT_EQ(list.rows, std::vector<std::string>{dir.str() + "/link/x.txt"});
}

// A link to a regular file counts, as does any valid UTF-8 name. A folder, a FIFO, a missing path,
// an empty path and a non-UTF-8 name do not.
TEST(IsOpenableFile, AcceptsOnlyExistingRegularFilesWithUtf8Names) {
    test::TempDir dir;
    const std::string file = dir.write("doc.txt", "x");
    ::mkfifo(dir.file("fifo").c_str(), 0600);
    fs::create_symlink(file, dir.path() / "link.txt");
    const std::string wide = dir.write("\xe4\xb8\xad.txt", "x");
    const std::string latin = dir.write("caf\xc3\xa9.txt", "x");
    const std::string greek = dir.write("\xce\xb1\xce\xb2.txt", "x");
    const std::string notUtf8 = dir.write("caf\xe9.txt", "x");
    const struct {
        std::string path;
        bool openable;
    } cases[] = {
        {file, true},
        {dir.file("link.txt"), true},
        {latin, true},
        {dir.str(), false},
        {dir.file("fifo"), false},
        {dir.file("missing"), false},
        {wide, true},
        {greek, true},
        {notUtf8, false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOpenableFile(c.path), c.openable) << c.path;
}

// Unsafe: tab, DEL, '?', invalid or cut-off byte sequences, and some valid UTF-8 characters. Plain
// names, the empty name and other valid UTF-8 pass.
TEST(HasUnsafeCharacters, RefusesControlCodesQuestionMarksAndNamesThatAreNotUtf8) {
    const struct {
        const char* name;
        bool unsafe;
    } cases[] = {
        {"Reports 2021", false}, {"caf\xc3\xa9", false},
        {"~tilde", false},       {"tab\there", true},
        {"del\x7f", true},       {"euro\xe2\x82\xac", true},
        {"what?", true},         {"\xe4\xb8\xad", false},
        {"bad\xff", true},       {"", false},
        {"\xc2\xa0nbsp", false}, {"\xce\xb1\xce\xb2", false},
        {"c1\xc2\x85", true},    {"cut\xce", true},
    };
    for (const auto& c : cases) EXPECT_EQ(HasUnsafeCharacters(c.name), c.unsafe) << c.name;
}

// Case is ignored. "noext" still matches "*.*", but "doc" fails "*.do*", and "*.txt" must match to
// the end of the name. ';' separates alternatives, and any one of them may match.
TEST(MatchesWildcard, FollowsTheFileSystemsCaseInsensitiveRules) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"a.doc", "*.do*", true},         {"a.DOCX", "*.do*", true},
        {"a.dot", "*.do*", true},         {"a.txt", "*.do*", false},
        {"noext", "*.*", true},           {"a.txt", "*.txt", true},
        {"a.txt.bak", "*.txt", false},    {"a.rtf", "*.?tf", true},
        {"doc", "*.do*", false},          {"b.PDF", "*.do*;*.pdf", true},
        {"b.epub", "*.do*;*.pdf", false}, {"b.doc", "*.do*;*.pdf", true},
        {"b.md", "*.epub;*.md", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
    }
}

// Each typed item gets "*." in front. ';' and ',' both separate items, spaces are trimmed, empty
// items are dropped, and "*" alone becomes "*.*".
TEST(ExtensionPattern, TurnsTheTypedExtensionsIntoOnePattern) {
    const std::pair<std::string, std::string> cases[] = {
        {"txt", "*.txt"},
        {"*", "*.*"},
        {"do*;odt;epub", "*.do*;*.odt;*.epub"},
        {"pdf, md", "*.pdf;*.md"},
        {" epub ;; pdf ", "*.epub;*.pdf"},
    };
    for (const auto& [typed, pattern] : cases) EXPECT_EQ(ExtensionPattern(typed), pattern) << typed;
}

// Names are sorted by bytes, with hidden files included. The folder "sub.doc" and the non-UTF-8
// name are left out, and a missing folder gives an empty list rather than a failure.
TEST(ListFilesInFolder, ListsMatchingOpenableFilesHiddenOnesIncluded) {
    test::TempDir dir;
    dir.write("b.doc", "x");
    dir.write("a.docx", "x");
    dir.write(".hidden.doc", "x");
    dir.write("c.txt", "x");
    dir.write("sub.doc/inner.doc", "x");  // a folder never counts as a file
    dir.write("\xce\xb1.doc", "x");
    dir.write("\xe9.doc", "x");  // not UTF-8
    EXPECT_EQ(ListFilesInFolder(dir.str(), "*.do*"),
              (std::vector<std::string>{".hidden.doc", "a.docx", "b.doc", "\xce\xb1.doc"}));
    EXPECT_TRUE(ListFilesInFolder(dir.file("gone"), "*.*").empty());
}

}  // namespace
}  // namespace quillon
