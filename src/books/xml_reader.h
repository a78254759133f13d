#pragma once

#include <QString>
#include <QStringView>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>
#include <string>

namespace quillon {

// HTML's named characters (XHTML parts use them without declaring them), the
// HTML 4 set; one that is not known reads as a space rather than failing the part.
class HtmlEntities : public QXmlStreamEntityResolver {
  public:
    QString resolveUndeclaredEntity(const QString& name) override;
};

// A reader that fetches nothing (QXmlStreamReader never loads external
// entities or DTDs) and caps what internal entities expand to.
class XmlReader : public QXmlStreamReader {
  public:
    explicit XmlReader(const std::string& bytes)
        : QXmlStreamReader(
              QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))) {
        setEntityResolver(&entities_);
        setEntityExpansionLimit(4096);
    }
    QString Name() const { return name().toString().toLower(); }
    QString Attribute(QStringView localName) const {
        for (const QXmlStreamAttribute& a : attributes()) {
            if (a.name() == localName) return a.value().toString();
        }
        return {};
    }
    bool HasAttribute(QStringView localName) const {
        for (const QXmlStreamAttribute& a : attributes()) {
            if (a.name() == localName) return true;
        }
        return false;
    }
    std::string Error() const {
        return errorString().toStdString() + " (line " + std::to_string(lineNumber()) + ")";
    }

  private:
    HtmlEntities entities_;
};

// True when the space-separated list holds the token, in any case.
bool hasToken(const QString& list, QStringView token);

}  // namespace quillon
