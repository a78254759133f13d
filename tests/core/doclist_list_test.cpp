/*
 * Drives the document list's handlers against an in-memory VectorDocumentList, a PointerHost whose
 * pointer value tells the handlers whether long work is running, and scripted dialogs and
 * settings. Key and clear edits are refused while the hourglass shows. File adds take the open
 * dialog's answer. Folder adds ask for extensions, then a folder, then search the tree under the
 * hourglass and remember both answers in settings. Dropped paths go straight in, and dropped
 * folders are searched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doclist/doclist.h"
#include "doclist/document_list.h"
#include "doclist_fakes.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using Rows = std::vector<std::string>;

// Builds a list with the given rows and selection. The cases below treat selected as one-based,
// with 0 meaning no row, so listOf({"a","b","c"}, 2) selects "b".
VectorDocumentList listOf(Rows rows, int selected) {
    VectorDocumentList list;
    list.rows = std::move(rows);
    list.selected = selected;
    return list;
}

// Only the hourglass blocks Delete: under the custom pointer, selection 1 still removes "a" and
// leaves {"b"}. An empty list or selection 0 is left unchanged.
TEST(RemovingARow, OnlyTheDeleteKeyRemovesTheSelectedRowAndNeverWhileBusy) {
    const struct {
        const char* why;
        Rows rows;
        int selected;
        int key;
        int pointer;
        Rows after;
    } cases[] = {
        {"delete", {"a", "b", "c"}, 2, 46, pointer::kDefault, {"a", "c"}},
        {"other key", {"a", "b"}, 1, 8, pointer::kDefault, {"a", "b"}},
        {"hourglass", {"a", "b"}, 1, 46, pointer::kHourglass, {"a", "b"}},
        {"hover pointer", {"a", "b"}, 1, 46, pointer::kCustom, {"b"}},
        {"empty list", {}, 0, 46, pointer::kDefault, {}},
        {"no selection", {"a", "b"}, 0, 46, pointer::kDefault, {"a", "b"}},
    };
    for (const auto& c : cases) {
        auto list = listOf(c.rows, c.selected);
        test::PointerHost host;
        host.pointerValue = c.pointer;
        ListKeyPressed(list, host, c.key);
        EXPECT_EQ(list.rows, c.after) << c.why;
    }
}

// The call made under the hourglass keeps both rows, and the call made with the default pointer
// empties the list. Nothing is recorded in shown(), so clearing asks for no confirmation.
TEST(ClearList, EmptiesTheListUnlessTheHourglassShows) {
    test::ListServices s;
    test::PointerHost host;
    auto list = listOf({"a", "b"}, 1);
    host.pointerValue = pointer::kHourglass;
    ClearList(list, host, s.dialogs);
    EXPECT_EQ(list.Count(), 2);
    host.pointerValue = pointer::kDefault;
    ClearList(list, host, s.dialogs);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(s.dialogs.shown().empty());
}

// No case folding and no path normalising: a different case or a doubled slash counts as absent.
TEST(PathInList, ComparesExactlyAndCaseSensitively) {
    auto list = listOf({"/docs/A.doc", "/docs/b.doc"}, 0);
    EXPECT_TRUE(PathInList(list, "/docs/A.doc"));
    EXPECT_FALSE(PathInList(list, "/docs/a.doc"));
    EXPECT_FALSE(PathInList(list, "/docs//A.doc"));
}

// A multi-file answer is the folder followed by each name, separated by NUL bytes, and each row is
// folder plus '/' plus name. The root folder "/" gives "/a.doc" with no doubled slash. The
// explicit lengths 24 and 13 keep the embedded NULs, which a plain C string would stop at.
TEST(AddWordFiles, AppendsTheDialogsChoiceAsRows) {
    const struct {
        const char* why;
        std::string answer;
        Rows rows;
    } cases[] = {
        {"cancelled", "", {}},
        {"one file", "/docs/One File.doc", {"/docs/One File.doc"}},
        {"three files",
         std::string("/docs\0a.doc\0b.docx\0c.txt", 24),
         {"/docs/a.doc", "/docs/b.docx", "/docs/c.txt"}},
        {"in the root folder", std::string("/\0a.doc\0b.doc", 13), {"/a.doc", "/b.doc"}},
    };
    for (const auto& c : cases) {
        test::ListServices s;
        s.dialogs.answerOpenFile(c.answer);
        auto list = listOf({"/docs/a.doc"}, 0);  // the same file may be listed twice
        AddFiles(list, s.dialogs);
        // New rows follow the starting row, so in the three-file case "/docs/a.doc" appears twice.
        Rows expected{"/docs/a.doc"};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(list.rows, expected) << c.why;
        // No message is shown for any answer, cancelling included.
        EXPECT_TRUE(s.dialogs.messages().empty()) << c.why;
        EXPECT_EQ(s.dialogs.lastOpenRequest.title,
                  "Add File(s) - Use Ctrl & Shift to select multiple files");
        EXPECT_EQ(s.dialogs.lastOpenRequest.filter,
                  "Documents and Books (*.do*;*.odt;*.rtf;*.txt;*.epub;*.pdf;*.md;*.markdown)|"
                  "*.do*;*.odt;*.rtf;*.txt;*.epub;*.pdf;*.md;*.markdown|"
                  "Word Documents (*.do*)|*.do*|All Files (*.*)|*.*");
        EXPECT_TRUE(s.dialogs.lastOpenRequest.multiSelect);
    }
}

// The dialog's too-many signal adds no rows. Its message is the second entry shown(): an OK box
// with no icon.
TEST(AddWordFiles, ASelectionTooLargeForTheDialogIsRefusedWithItsOwnMessage) {
    test::ListServices s;
    s.dialogs.answerOpenFileTooMany();
    VectorDocumentList list;
    AddFiles(list, s.dialogs);
    EXPECT_EQ(list.Count(), 0);
    ASSERT_EQ(s.dialogs.shown().size(), 2u);
    const auto& box = s.dialogs.shown()[1];
    EXPECT_EQ(box.text,
              "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" "
              "button.");
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    EXPECT_EQ(box.icon, MsgIcon::None);
}

// The search tree holds an upper-case extension, an owner file starting with "~$" that never shows
// up in results, and a subfolder whose files follow the top folder's.
struct FolderSearch : ::testing::Test {
    test::TempDir dir;
    test::ListServices s;
    test::PointerHost host;
    VectorDocumentList list;
    void SetUp() override {
        dir.write("Report.DOC", "r");
        dir.write("notes.txt", "n");
        dir.write("~$Report.doc", "o");
        dir.write("sub/letter.docx", "l");
        dir.write("sub/readme.txt", "r");
    }
};

// With no input scripted, the prompt counts as cancelled. The stored extension is offered as the
// default and stays stored, and the browser never opens, so only one dialog is shown.
TEST_F(FolderSearch, CancellingThePromptChangesNothing) {
    s.settings.write(keys::kExtension, "rtf");
    AddFolderTree(list, host, s.dialogs, s.settings);
    EXPECT_EQ(s.settings.read(keys::kExtension, ""), "rtf");
    EXPECT_EQ(s.dialogs.lastInputDefault, "rtf");
    EXPECT_EQ(s.dialogs.shown().size(), 1u);
    EXPECT_EQ(s.dialogs.shown()[0].text,
              "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for "
              "all doc files, etc.)");
}

// The typed extension is saved before the browser opens. Cancelling the browser stores no folder,
// adds nothing and never shows the hourglass, and with no remembered folder the browser starts at
// "".
TEST_F(FolderSearch, CancellingTheBrowserKeepsTheExtensionButNotAFolder) {
    s.dialogs.answerInput("txt");
    AddFolderTree(list, host, s.dialogs, s.settings);
    EXPECT_EQ(s.settings.read(keys::kExtension, ""), "txt");
    EXPECT_FALSE(s.settings.contains(keys::kLastFolder));
    EXPECT_EQ(s.dialogs.lastFolderStart, "");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(host.hourglassShown, 0);
}

// Within a folder, rows follow byte order, so "Report.DOC" comes before "notes.txt", and the top
// folder's files come before sub's. "do*" matches both .DOC and .docx.
TEST_F(FolderSearch, AddsTheMatchingFilesOfTheTreeAndRemembersTheFolder) {
    const struct {
        const char* extension;
        Rows relative;
    } cases[] = {
        {"do*", {"Report.DOC", "sub/letter.docx"}},
        {"txt", {"notes.txt", "sub/readme.txt"}},
        {"*", {"Report.DOC", "notes.txt", "sub/letter.docx", "sub/readme.txt"}},
    };
    // Settings persist across iterations, so each prompt defaults to the extension typed before
    // it: after the "txt" run, the "*" prompt offers "txt".
    for (const auto& c : cases) {
        list.Clear();
        s.dialogs.answerInput(c.extension);
        s.dialogs.answerFolder(dir.str());
        AddFolderTree(list, host, s.dialogs, s.settings);
        Rows expected;
        for (const auto& r : c.relative) expected.push_back(dir.str() + "/" + r);
        EXPECT_EQ(list.rows, expected) << c.extension;
        EXPECT_EQ(host.hourglassShown, 1) << c.extension;
        EXPECT_EQ(host.pointerValue, pointer::kDefault);
        EXPECT_EQ(s.settings.read(keys::kLastFolder, ""), dir.str());
        host.hourglassShown = 0;
    }
    EXPECT_EQ(s.dialogs.lastFolderStart, dir.str());  // opened at the last folder chosen
    EXPECT_EQ(s.dialogs.lastInputDefault, "txt");
}

// The offered default extension also matches .epub, .PDF and .md regardless of case, which gives
// seven rows.
TEST_F(FolderSearch, OffersBooksAndPlainTextBesideWordDocumentsUntilTheUserTypesOtherwise) {
    dir.write("sub/book.epub", "b");
    dir.write("Guide.PDF", "g");
    dir.write("sub/notes.md", "m");
    s.dialogs.answerInput(defaults::kExtension);  // OK on the offered text
    s.dialogs.answerFolder(dir.str());
    AddFolderTree(list, host, s.dialogs, s.settings);
    EXPECT_EQ(s.dialogs.lastInputDefault, defaults::kExtension);
    Rows expected;
    for (const char* r : {"Guide.PDF", "Report.DOC", "notes.txt", "sub/book.epub",
                          "sub/letter.docx", "sub/notes.md", "sub/readme.txt"})
        expected.push_back(dir.str() + "/" + r);
    EXPECT_EQ(list.rows, expected);
}

// Each yield of the search presses Delete and Clear List. refused equals the yield count only if
// the hourglass already shows at every yield. The kept row plus four found files make five.
TEST_F(FolderSearch, RefusesListEditsWhileTheSearchRuns) {
    list.rows = {"/kept.doc"};
    list.selected = 1;
    test::CountingPump pump;
    int refused = 0;
    pump.onYield = [&] {
        // The user presses Delete and "Clear List" while the search yields.
        ListKeyPressed(list, host, 46);
        ClearList(list, host, s.dialogs);
        if (!list.rows.empty() && list.rows[0] == "/kept.doc") ++refused;
    };
    s.dialogs.answerInput("*");
    s.dialogs.answerFolder(dir.str());
    AddFolderTree(list, host, s.dialogs, s.settings);
    EXPECT_GT(pump.count, 0);
    EXPECT_EQ(refused, pump.count);
    EXPECT_EQ(list.rows.size(), 5u);
}

// A dropped owner file is added as delivered. Dropped folders are searched for every file type, a
// trailing slash gives no doubled slash, and a path that does not exist is added as it stands.
TEST(DroppingFiles, AddsFilesAsDeliveredAndSearchesFoldersForEveryFile) {
    test::TempDir dir;
    dir.write("one/a.txt", "a");
    dir.write("one/~$a.doc", "o");
    dir.write("one/deeper/b.rtf", "b");
    dir.write("two/c.odt", "c");
    const std::string lock = dir.write("~$dropped.doc", "o");
    VectorDocumentList list;
    DropOnList(list, {lock, dir.file("one"), dir.file("two") + "/", "/no/such.doc"}, nullptr);
    EXPECT_EQ(list.rows, (Rows{lock, dir.file("one/a.txt"), dir.file("one/deeper/b.rtf"),
                               dir.file("two/c.odt"), "/no/such.doc"}));
}

// AcceptsDrop returns whether the drag carries files.
TEST(DroppingFiles, RefusesDragsThatCarryNoFiles) {
    EXPECT_TRUE(AcceptsDrop(true));
    EXPECT_FALSE(AcceptsDrop(false));
}

}  // namespace
}  // namespace quillon
