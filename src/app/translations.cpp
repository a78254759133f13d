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

// The translators installed, the program's own last so it is asked first.
std::vector<std::unique_ptr<QTranslator>>& installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

QTranslator* own = nullptr;

std::string translate(const char* context, const char* source, const char* singular, long long n,
                      bool& found) {
    if (own == nullptr) return {};
    const QString text = own->translate(context, source, singular, static_cast<int>(n));
    found = !text.isEmpty();
    return text.toStdString();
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
    own = installed().back().get();
    SetTranslator(translate);
    return true;
}

void UnloadTranslations() {
    SetTranslator(nullptr);
    own = nullptr;
    for (auto& translator : installed()) QCoreApplication::removeTranslator(translator.get());
    installed().clear();
}

}  // namespace quillon
