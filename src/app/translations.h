#pragma once

#include <QLocale>
#include <QString>

// The program's texts in the user's language: its own translation and Qt's,
// chosen by the locale, loaded into the running application.
namespace quillon {

// The folder the program's .qm files are in: "translations" in the data folder
// once installed, beside the program in a build tree.
QString TranslationsFolder();

// Installs the translations for `locale` (the first of its UI languages that
// has one) from `folder`, and Qt's own for it where they are found; Tr and TrN
// use them from then on. False when the program has none for that locale: its
// texts stay English. Call it once, after the application object exists.
bool LoadTranslations(const QLocale& locale = QLocale::system(),
                      const QString& folder = TranslationsFolder());

// Takes out what LoadTranslations installed (a test's English again).
void UnloadTranslations();

}  // namespace quillon
