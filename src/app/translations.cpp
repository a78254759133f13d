#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

#include "core/translation.h"
#include "system/places.h"

namespace quillon {

namespace {

// The translators installed; the one installed last is asked first.
std::vector<std::unique_ptr<QTranslator>>& installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

// Safe from any thread, as the batch's own thread asks too.
std::string translate(const char* context, const char* source, const char* disambiguation, int n) {
    return QCoreApplication::translate(context, source, disambiguation, n).toStdString();
}

bool install(const QLocale& locale, const QString& name, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, name, "_", folder)) return false;
    QCoreApplication::installTranslator(translator.get());
    installed().push_back(std::move(translator));
    return true;
}

}  // namespace

QString TranslationsFolder() {
    return QString::fromStdString(AppFolder()) + "/translations";
}

bool LoadTranslations(const QLocale& locale, const QString& folder) {
    UnloadTranslations();
    // Qt's own texts (the file dialog's buttons, the context menu of a text
    // box) in the same language, where the system has them.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!install(locale, "qtbase", qtFolder)) install(locale, "qt", qtFolder);
    if (!install(locale, "quillon", folder)) return false;
    SetTranslator(translate);
    return true;
}

void UnloadTranslations() {
    SetTranslator(nullptr);
    for (auto& translator : installed()) QCoreApplication::removeTranslator(translator.get());
    installed().clear();
}

}  // namespace quillon
