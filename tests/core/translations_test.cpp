// The translations: every text the program shows has one in each language,
// and each keeps its source's placeholders, Alt+letters, option names and
// leading and trailing blanks. The check runs lupdate on the sources first, so
// a text added without a translation fails here too.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/translation.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

// One message of a Qt .ts file, with the name of the context it sits in; `type` holds the
// translation's type attribute, or stays empty when there is none.
struct TsMessage {
    QString context, source, type;
    bool numerus = false;
    QStringList translations;  // one, or one per plural form
};

// Reads the file as a stream of elements: each <name> sets the context for every later message,
// and each <message> is read child by child.
std::vector<TsMessage> readTs(const QString& text) {
    std::vector<TsMessage> messages;
    QXmlStreamReader xml(text);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            TsMessage m;
            m.context = context;
            // A numerus message holds one <numerusform> per plural form instead of a single text.
            m.numerus = xml.attributes().value("numerus") == u"yes";
            while (xml.readNextStartElement()) {
                if (xml.name() == u"source") {
                    // IncludeChildElements keeps the text of any markup inside <source> instead of
                    // stopping with an error.
                    m.source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (xml.name() == u"translation") {
                    m.type = xml.attributes().value("type").toString();
                    // A plain translation is one text; readElementText has already consumed
                    // </translation>, so the loop goes on with the next child.
                    if (!m.numerus) {
                        m.translations << xml.readElementText();
                        continue;
                    }
                    while (xml.readNextStartElement()) m.translations << xml.readElementText();
                } else {
                    // Other children, such as <comment>, are skipped whole, so their text never
                    // becomes the source.
                    xml.skipCurrentElement();
                }
            }
            messages.push_back(m);
        }
    }
    // A malformed file fails the test but still returns the messages read so far.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// The marks of a text that must stay as they are, sorted: its placeholders
// (%1, %L2, %n), the number of its Alt+letters ("&x", not "&&" or "Ctrl &
// Shift"), and the command-line options it names.
QStringList marks(const QString& text) {
    QStringList found;
    static const QRegularExpression pattern(
        "%L?[0-9]+|%n|(?<!&)&(?=[^&\\s])|(?<![\\w-])--?[a-z0-9][a-z0-9-]*");
    for (auto match = pattern.globalMatch(text); match.hasNext();) {
        const QString mark = match.next().captured();
        // Single-dash matches are kept only as -0, -q or -h, so a minus sign before a number is no
        // mark; "&Clear List" gives ["&"], but "&Liste &leeren" gives two.
        if (mark == "&" || mark.startsWith('%') || mark.startsWith("--") || mark == "-0" ||
            mark == "-q" || mark == "-h")
            found << mark;
    }
    // Sorting lets placeholders change order: "%2 von %1" has the same marks as "%1 of %2".
    found.sort();
    return found;
}

QString blanksAround(const QString& text) {
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace()) ++lead;
    qsizetype trail = 0;
    while (trail < text.size() - lead && text.at(text.size() - 1 - trail).isSpace()) ++trail;
    // The bar keeps leading and trailing blanks apart: " Folder" gives " |" and "Ordner" gives
    // "|".
    return text.left(lead) + "|" + text.right(trail);
}

// Everything wrong with a translation file, one line each.
std::vector<std::string> tsProblems(const QString& text) {
    std::vector<std::string> problems;
    for (const TsMessage& m : readTs(text)) {
        const std::string where = (m.context + ": \"" + m.source + "\"").toStdString();
        // Any type attribute, such as unfinished, is a problem even when a text is present.
        if (!m.type.isEmpty()) problems.push_back(where + " is " + m.type.toStdString());
        if (m.translations.isEmpty()) problems.push_back(where + " has no translation");
        for (const QString& t : m.translations) {
            // A blank text is reported once and is not checked for marks or blanks.
            if (t.trimmed().isEmpty()) {
                problems.push_back(where + " has an empty translation");
                continue;
            }
            // Each plural form is compared with the source on its own, so "Stunden" fails against
            // "%n hours" for lacking %n.
            if (marks(t) != marks(m.source)) {
                problems.push_back(where + ": \"" + t.toStdString() + "\" has " +
                                   marks(t).join(' ').toStdString() + " for " +
                                   marks(m.source).join(' ').toStdString());
            }
            if (blanksAround(t) != blanksAround(m.source))
                problems.push_back(where + ": \"" + t.toStdString() + "\" has other blanks");
        }
    }
    return problems;
}

QString readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened fails the test, and its text comes back empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Wraps the messages in a minimal German TS document with a single context named C.
QString ts(const QString& messages) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE TS><TS version=\"2.1\" "
           "language=\"de_DE\"><context><name>C</name>" +
           messages + "</context></TS>";
}

TEST(Translations, TheCheckFindsEachWayATranslationGoesWrong) {
    struct Case {
        const char* message;
        bool wrong;
    };
    const Case cases[] = {
        {"<message><source>Done: %1</source><translation>Fertig: %1</translation></message>",
         false},
        {"<message><source>Done.</source><translation type=\"unfinished\"></translation>"
         "</message>",
         true},
        {"<message><source>Done.</source><translation type=\"unfinished\">Fertig.</translation>"
         "</message>",
         true},
        {"<message><source>Done.</source><translation> </translation></message>", true},
        {"<message><source>%1 of %2</source><translation>%1 von</translation></message>", true},
        {"<message><source>%1 of %2</source><translation>%1 von %2 %3</translation></message>",
         true},
        {"<message><source>%1 of %2</source><translation>%2 von %1</translation></message>", false},
        {"<message><source>&amp;Clear List</source><translation>Liste leeren</translation>"
         "</message>",
         true},
        {"<message><source>&amp;Clear List</source><translation>&amp;Liste &amp;leeren"
         "</translation></message>",
         true},
        {"<message><source>Use Ctrl &amp; Shift</source><translation>Strg und Umschalt"
         "</translation></message>",
         false},
        {"<message><source>--out and --beside</source><translation>--aus und --beside"
         "</translation></message>",
         true},
        {"<message><source> Folder</source><translation>Ordner</translation></message>", true},
        {"<message numerus=\"yes\"><source>%n hours</source><comment>%n hour</comment>"
         "<translation><numerusform>%n Stunde</numerusform><numerusform>Stunden"
         "</numerusform></translation></message>",
         true},
        {"<message numerus=\"yes\"><source>%n hours</source><comment>%n hour</comment>"
         "<translation><numerusform>%n Stunde</numerusform><numerusform>%n Stunden"
         "</numerusform></translation></message>",
         false},
    };
    // A case is wrong exactly when tsProblems reports anything for it.
    for (const Case& c : cases) EXPECT_EQ(!tsProblems(ts(c.message)).empty(), c.wrong) << c.message;
}

// The .ts files brought up to date with the sources, as the build's
// update_translations does, into a folder of the test's.
TEST(Translations, EveryTextOfTheProgramIsTranslatedInEachLanguageWithItsMarks) {
    // The committed files are copied into the test's folder, so lupdate updates the copies and
    // leaves the source tree alone.
    const QDir committed(QUILLON_SOURCE_DIR "/translations");
    const QStringList files = committed.entryList({"quillon_*.ts"}, QDir::Files);
    ASSERT_GE(files.size(), 2);
    test::TempDir dir;
    // The build's lupdate options come joined by "|"; the src folder and -ts follow, then each
    // copied file.
    QStringList arguments = QString(QUILLON_LUPDATE_OPTIONS).split('|');
    arguments << QUILLON_SOURCE_DIR "/src"
              << "-ts";
    for (const QString& file : files) {
        const QString copy = QString::fromStdString(dir.str()) + "/" + file;
        ASSERT_TRUE(QFile::copy(committed.filePath(file), copy));
        // Owner read and write are set so lupdate can rewrite the copy, whatever the committed
        // file's permissions.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        arguments << copy;
    }
    QProcess lupdate;
    lupdate.start(QUILLON_LUPDATE, arguments);
    // lupdate gets up to two minutes; if it fails, its standard error is shown.
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString text = readAll(QString::fromStdString(dir.str()) + "/" + file);
        // Over 200 messages guards against a file that was read as nearly empty.
        EXPECT_GT(readTs(text).size(), 200u);
        // Each problem is its own failure, so every problem is listed in one run.
        for (const std::string& problem : tsProblems(text)) ADD_FAILURE() << problem;
    }
}

// The converter in the build tree finds its translations beside it and speaks
// the language of the user's locale; English where it has none.
TEST(Translations, TheConverterSpeaksTheLanguageOfTheLocale) {
    struct Case {
        const char* language;  // LANGUAGE
        const char* locale;    // LC_ALL
        const char* said;
    };
    const Case cases[] = {
        {"de", "de_DE.UTF-8", "quillon-convert: unbekannte Option --frobnicate"},
        {"", "es_ES.UTF-8", "quillon-convert: opción desconocida --frobnicate"},
        {"", "C", "quillon-convert: unknown option --frobnicate"},
        {"", "fr_FR.UTF-8", "quillon-convert: unknown option --frobnicate"},
    };
    // The converter is found from this test's own executable: the parent of its folder, then
    // src/quillon-convert.
    const auto program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" /
        "quillon-convert";
    for (const Case& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LANGUAGE is set even when empty, so no inherited value chooses the language; LC_ALL then
        // decides.
        env.insert("LANGUAGE", c.language);
        env.insert("LC_ALL", c.locale);
        QProcess converter;
        converter.setProcessEnvironment(env);
        converter.start(QString::fromStdString(program.string()), {"--frobnicate"});
        ASSERT_TRUE(converter.waitForFinished(60000));
        // An unknown option must end the run with exit code 2.
        EXPECT_EQ(converter.exitCode(), 2) << c.locale;
        const QString said = QString::fromUtf8(converter.readAllStandardError());
        // Only the first line of standard error is compared.
        EXPECT_EQ(said.section('\n', 0, 0), QString::fromUtf8(c.said)) << c.locale;
    }
}

// Without a translation loaded, English: a count's own singular for one.
TEST(Translations, WithoutATranslationTheEnglishTextsStandWithTheirCounts) {
    EXPECT_EQ(Tr("C", "Done."), "Done.");
    // With no translation loaded, a count of 1 takes the singular given as the third argument; any
    // other count takes the source text.
    EXPECT_EQ(TrN("C", "%n hours", "%n hour", 1), "1 hour");
    EXPECT_EQ(TrN("C", "%n hours", "%n hour", 0), "0 hours");
    // Every %n in the text takes the count.
    EXPECT_EQ(TrN("C", "%n of %n", "-", 12), "12 of 12");
    // Arg fills %1 and %2 in one pass, so the "%2" inside the first argument stays as written; %3,
    // which has no argument, and the lone % are left alone.
    EXPECT_EQ(Arg("%2 before %1, %1 again, %3 kept, 100%", {"a%2", "b"}),
              "b before a%2, a%2 again, %3 kept, 100%");
}

}  // namespace
}  // namespace quillon
